/*
 * Gives game code static access to the input of the current app. Reads go through a helper that
 * falls back to a constant empty state, while writes and injected events go to the system itself
 * and are dropped when there is none. The system is looked up on every call, so nothing here
 * outlives an app.
 */
#include "engine/input/input.h"

#include "engine/core/app.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {
const InputState kNothing{};
const InputState& State() {
    const InputSystem* system = Input::System();
    return system ? system->State() : kNothing;
}
void Inject(PointerPhase phase, glm::vec2 pixels, int id) {
    if (InputSystem* system = Input::System()) {
        system->Inject(PointerEvent{.phase = phase, .pointerId = id, .pixels = pixels});
    }
}
}  // namespace

// Null when no app is current or the app has no input subsystem, so callers must check.
InputSystem* Input::System() {
    App* app = App::TryCurrent();
    return app ? app->GetSubsystem<InputSystem>() : nullptr;
}

bool Input::PointerDown() { return State().PointerDown(); }
bool Input::PointerHeld() { return State().PointerHeld(); }
bool Input::PointerUp() { return State().PointerUp(); }
glm::vec2 Input::PointerPixels() { return State().PointerPixels(); }
glm::vec2 Input::PointerUi() { return State().PointerUi(); }
bool Input::KeyDown(Key key) { return State().KeyDown(key); }
bool Input::KeyHeld(Key key) { return State().KeyHeld(key); }
bool Input::KeyUp(Key key) { return State().KeyUp(key); }
float Input::Wheel() { return State().Wheel(); }
bool Input::MultiTouchEnabled() { return State().MultiTouchEnabled(); }

// Without a system the setting is lost and MultiTouchEnabled keeps reporting the default, true.
void Input::SetMultiTouchEnabled(bool enabled) {
    if (InputSystem* system = System()) {
        system->State().SetMultiTouchEnabled(enabled);
    }
}

void Input::InjectPointerDown(glm::vec2 pixels, int pointerId) { Inject(PointerPhase::Down, pixels, pointerId); }
void Input::InjectPointerMove(glm::vec2 pixels, int pointerId) { Inject(PointerPhase::Move, pixels, pointerId); }
void Input::InjectPointerUp(glm::vec2 pixels, int pointerId) { Inject(PointerPhase::Up, pixels, pointerId); }

void Input::InjectKeyPress(Key key) {
    if (InputSystem* system = System()) {
        system->InjectKeyPress(key);
    }
}

void Input::InjectKey(Key key, bool down) {
    if (InputSystem* system = System()) {
        system->InjectKey(key, down);
    }
}

// Without a system this still converts, using the default 540 x 960 screen and scale 0.5: (100,
// 100) becomes (50, 910).
glm::vec2 Input::UiToPixels(glm::vec2 ui) { return State().UiToPixels(ui); }

}  // namespace engine
