/*
 * Gathers pointer presses and key strokes into one event, held back while the time scale is 0 or
 * less. Presses arrive through OnPointerDown, keys are polled in Update, and touches are noted per
 * App for TouchSeen to read.
 */
#include "game/ui/tap_input.h"

#include "engine/core/app.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

#include <algorithm>

namespace UI {

TapInput::TapInput(std::vector<engine::Key> extraKeys) : _extraKeys(std::move(extraKeys)) {}

namespace {
struct Touch {
    bool seen = false;
};
}  // namespace

bool TapInput::TouchSeen() {
    const engine::App* app = engine::App::TryCurrent();
    const Touch* touch = app ? app->FindLocal<Touch>() : nullptr;
    return touch && touch->seen;
}

void TapInput::NoteTouch(const engine::PointerData& data) {
    if (data.pointerId > 0) {
        engine::App::Current().Local<Touch>().seen = true;
    }
}

bool TapInput::AnyKeyDown(const std::vector<engine::Key>& extraKeys) {
    using engine::Input;
    using engine::Key;
    return Input::KeyDown(Key::Space) || Input::KeyDown(Key::Enter) ||
           std::any_of(extraKeys.begin(), extraKeys.end(), [](Key key) { return Input::KeyDown(key); });
}

void TapInput::OnPointerDown(const engine::PointerData& data) {
    // Noted before the time check, so a touch during a freeze still counts for TouchSeen.
    NoteTouch(data);
    if (engine::Time::TimeScale() > 0.0f) {
        OnTapEvent.Raise();
    }
}

void TapInput::Update() {
    const bool frozen = engine::Time::TimeScale() <= 0.0f;
    if (!frozen && !_wasFrozen && AnyKeyDown(_extraKeys)) {
        OnTapEvent.Raise();
    }
    // Stored last, because the test above needs the previous update's value.
    _wasFrozen = frozen;
}

}  // namespace UI
