/*
 * Turns a stream of device events into per-frame edges and lasting held state. BeginFrame must run
 * before a frame's events are applied, since it clears the edges and the event list. Accepted
 * pointer events update the held list and the primary pointer, then are recorded for later
 * readers.
 */
#include "engine/input/input_state.h"

#include <algorithm>

namespace engine {

void InputState::BeginFrame() {
    ++_frameId;
    for (KeyState& k : _keys) {
        k.down = false;
        k.up = false;
    }
    _events.clear();
    _primaryDown = false;
    _primaryUp = false;
    _wheel = 0.0f;
}

bool InputState::Apply(const PointerEvent& event) {
    const auto held = std::find(_held.begin(), _held.end(), event.pointerId);
    const bool isHeld = held != _held.end();
    switch (event.phase) {
    case PointerPhase::Down:
        if (isHeld) {
            return false;  // a repeated down without an up: keep the first
        }
        if (!_multiTouch && !_held.empty()) {
            return false;
        }
        _held.push_back(event.pointerId);
        // Only a new press can become primary. If fingers 1 and 2 are down and 1 lifts, finger 2
        // is not promoted: PointerHeld is false while PointersHeld is 1.
        if (!_primaryId) {
            _primaryId = event.pointerId;
            _primaryDown = true;
        }
        break;
    case PointerPhase::Move:
        // The mouse moves while no button is down; that moves the pointer but is no UI event.
        if (!isHeld) {
            if (event.pointerId == 0 && !_primaryId) {
                _primaryPixels = event.pixels;
            }
            return false;
        }
        break;
    case PointerPhase::Up:
        if (!isHeld) {
            return false;
        }
        _held.erase(held);
        if (_primaryId == event.pointerId) {
            _primaryId.reset();
            _primaryUp = true;
            // Set here because the id was just reset, so the check after the switch no longer
            // matches.
            _primaryPixels = event.pixels;
        }
        break;
    }
    if (_primaryId == event.pointerId) {
        _primaryPixels = event.pixels;
    }
    _events.push_back(event);
    return true;
}

void InputState::ApplyKey(Key key, bool down) {
    KeyState& k = _keys[Index(key)];
    // Repeats while held make no new edge; a press and release within one frame leave both edges
    // set.
    if (down && !k.held) {
        k.down = true;
        k.held = true;
    } else if (!down && k.held) {
        k.up = true;
        k.held = false;
    }
}

void InputState::SetScreen(glm::vec2 pixels, float uiScale) {
    _screen = pixels;
    // PixelsToUi divides by the scale, so it must stay positive.
    _uiScale = uiScale > 0.0f ? uiScale : 1.0f;
}

glm::vec2 InputState::PixelsToUi(glm::vec2 pixels) const {
    // Flips y: at 540 x 960 and scale 0.5, pixel (270, 240) becomes (540, 1440).
    return {pixels.x / _uiScale, (_screen.y - pixels.y) / _uiScale};
}

glm::vec2 InputState::UiToPixels(glm::vec2 ui) const {
    return {ui.x * _uiScale, _screen.y - ui.y * _uiScale};
}

int InputState::PointersHeld() const { return static_cast<int>(_held.size()); }

}  // namespace engine
