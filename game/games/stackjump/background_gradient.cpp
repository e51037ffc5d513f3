/*
 * Turns each created block into two colour changes, one per end of the sky gradient, and plays
 * them out frame by frame. OnBlockCreated moves the zone progress on and queues the targets in a
 * ring; Update blends the running entries and writes them to the camera's settings, which also
 * supply the starting colour of the next change.
 */
#include "game/games/stackjump/background_gradient.h"

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/games/stackjump/blocks_controller.h"

#include <glm/glm.hpp>

#include <stdexcept>
#include <utility>

namespace StackJump {

BackgroundGradient::BackgroundGradient(Def def, BlocksController& blockController, engine::Camera& sky)
    : _def(std::move(def)), _blockController(blockController), _sky(sky) {
    if (_def.colors.size() < 2) {
        throw std::invalid_argument("StackJump: the backdrop needs at least two colours");
    }
    // Written as a negated comparison so that NaN is refused too.
    if (!(_def.zoneSize > 0.0f) || !(_def.colorChangeTime > 0.0f)) {
        throw std::invalid_argument("StackJump: the backdrop's zone size and colour change time must be above 0");
    }
}

engine::Color BackgroundGradient::Top() const { return _sky->Settings().skyTop; }
engine::Color BackgroundGradient::Bottom() const { return _sky->Settings().skyBottom; }

const engine::Color& BackgroundGradient::ColorAt(int index) const {
    return _def.colors[static_cast<std::size_t>(index) % _def.colors.size()];
}

void BackgroundGradient::Start() {
    SetEnd(End::Bottom, _def.colors[0]);
    SetEnd(End::Top, _def.colors[1]);
}

void BackgroundGradient::OnEnable() {
    _onBlockCreated = _blockController->OnBlockCreatedEvent.Add([this](BlockMovement&) { OnBlockCreated(); });
}

void BackgroundGradient::OnDisable() { _onBlockCreated.Reset(); }

void BackgroundGradient::OnBlockCreated() {
    _highValue += 1.0f;
    // With a zone size of 10, the third block gives p = 0.3. The tenth resets the progress and
    // raises the zone: p = 0 there yields the same colours that p = 1 would have given in the old
    // zone, so the gradient has no jump.
    if (_highValue >= _def.zoneSize) {
        _highValue = 0.0f;
        ++_zoneCounter;
    }
    const int z = _zoneCounter;
    const float p = _highValue / _def.zoneSize;
    StartChange(End::Top, glm::mix(ColorAt(z + 1), ColorAt(z + 2), p));
    StartChange(End::Bottom, glm::mix(ColorAt(z), ColorAt(z + 1), p));
}

void BackgroundGradient::StartChange(End end, const engine::Color& to) {
    // Takes the oldest slot even if its change is still running. A block uses two of the 32 slots,
    // so the seventeenth block overwrites the changes of the first.
    Change& change = _changes[_nextChange];
    _nextChange = (_nextChange + 1) % _changes.size();
    change = Change{.end = end, .from = end == End::Top ? Top() : Bottom(), .to = to, .i = _def.colorChangeTime};
}

void BackgroundGradient::Update() {
    const float t = _def.colorChangeTime;
    // Oldest first, so the newest change of each end writes last.
    for (std::size_t k = 0; k < _changes.size(); ++k) {
        Change& change = _changes[(_nextChange + k) % _changes.size()];
        if (change.i <= 0.0f) {
            continue;
        }
        SetEnd(change.end, glm::mix(change.to, change.from, change.i / t));
        // The step is divided by t as well: with a change time of 2, i falls from 2 to 1 in two
        // seconds, which is the halfway blend, and reaches 0 after four.
        change.i -= engine::Time::DeltaTime() / t;
        if (change.i <= 0.0f) {
            change.i = 0.0f;
            SetEnd(change.end, change.to);
        }
    }
}

void BackgroundGradient::SetEnd(End end, const engine::Color& color) {
    if (end == End::Top) {
        _sky->Settings().skyTop = color;
    } else {
        _sky->Settings().skyBottom = color;
    }
}

}  // namespace StackJump
