#pragma once
// What the input devices did during one frame: pointers (mouse or touches), keys and the wheel.
// Fed by InputSystem from SDL events or from injected events; read through the Input facade.
// Pixels have their origin at the top-left of the window, y down; UI units are the canvas's
// reference units with their origin at the bottom-left, y up.

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

enum class Key : std::uint8_t { W, A, S, D, Space, Enter, Escape, Left, Right, Up, Down, Count };

enum class PointerPhase : std::uint8_t { Down, Move, Up };

// The mouse is pointer 0; touches get ids from 1 upwards in the order their fingers went down.
struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    glm::vec2 pixels{0.0f};
};

class InputState {
public:
    // Forgets what the previous frame saw (down/up edges, events, wheel); held state carries over.
    void BeginFrame();
    // Counts BeginFrame calls, so a reader of Events() can tell a new frame's events from old ones.
    std::uint64_t FrameId() const { return _frameId; }
    // Applies one pointer event. Returns false when it was ignored (a second finger while
    // multi-touch is off, or a move/up of a pointer that is not down).
    bool Apply(const PointerEvent& event);
    void ApplyKey(Key key, bool down);
    void ApplyWheel(float delta) { _wheel += delta; }

    // The window's size in pixels and the canvas scale (pixels per UI unit), for UI positions.
    void SetScreen(glm::vec2 pixels, float uiScale);
    glm::vec2 ScreenPixels() const { return _screen; }
    glm::vec2 PixelsToUi(glm::vec2 pixels) const;
    glm::vec2 UiToPixels(glm::vec2 ui) const;

    // The primary pointer: the mouse, or the first finger that is down.
    bool PointerDown() const { return _primaryDown; }
    bool PointerHeld() const { return _primaryId.has_value(); }
    bool PointerUp() const { return _primaryUp; }
    glm::vec2 PointerPixels() const { return _primaryPixels; }
    glm::vec2 PointerUi() const { return PixelsToUi(_primaryPixels); }
    int PointersHeld() const;

    bool KeyDown(Key key) const { return _keys[Index(key)].down; }
    bool KeyHeld(Key key) const { return _keys[Index(key)].held; }
    bool KeyUp(Key key) const { return _keys[Index(key)].up; }
    float Wheel() const { return _wheel; }

    bool MultiTouchEnabled() const { return _multiTouch; }
    void SetMultiTouchEnabled(bool enabled) { _multiTouch = enabled; }

    // Every accepted pointer event of this frame, in the order it happened (the UI replays them).
    const std::vector<PointerEvent>& Events() const { return _events; }

private:
    struct KeyState {
        bool down = false;
        bool held = false;
        bool up = false;
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    std::array<KeyState, static_cast<std::size_t>(Key::Count)> _keys{};
    std::vector<int> _held;            // pointer ids that are down, oldest first
    std::vector<PointerEvent> _events;  // cleared by BeginFrame
    std::optional<int> _primaryId;
    glm::vec2 _primaryPixels{0.0f};
    bool _primaryDown = false;
    bool _primaryUp = false;
    bool _multiTouch = true;
    float _wheel = 0.0f;
    std::uint64_t _frameId = 0;
    glm::vec2 _screen{540.0f, 960.0f};
    float _uiScale = 0.5f;
};

}  // namespace engine
