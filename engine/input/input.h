#pragma once
// What the player did this frame, for game code: the primary pointer (tap = left click or touch),
// keys, and the multi-touch switch. Reads the current App's InputSystem; with none, nothing is
// ever pressed. Bots and tests inject events here; they are seen in the next frame.

#include "engine/input/input_state.h"

#include <glm/vec2.hpp>

namespace engine {

class InputSystem;

class Input {
public:
    static InputSystem* System();

    static bool PointerDown();
    static bool PointerHeld();
    static bool PointerUp();
    static glm::vec2 PointerPixels();
    static glm::vec2 PointerUi();
    static bool KeyDown(Key key);
    static bool KeyHeld(Key key);
    static bool KeyUp(Key key);
    static float Wheel();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Injection, in pixels (top-left origin) or UI units. Pointer 0 is the mouse.
    static void InjectPointerDown(glm::vec2 pixels, int pointerId = 0);
    static void InjectPointerMove(glm::vec2 pixels, int pointerId = 0);
    static void InjectPointerUp(glm::vec2 pixels, int pointerId = 0);
    static void InjectKeyPress(Key key);
    static void InjectKey(Key key, bool down);
    static glm::vec2 UiToPixels(glm::vec2 ui);
};

}  // namespace engine
