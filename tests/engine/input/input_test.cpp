// Input: the primary pointer and the multi-touch switch, key presses injected by bots, and the
// mapping from device events (left click or touch = tap, W, Escape and the back button).
#include "engine/core/app.h"
#include "engine/input/input.h"
#include "engine/input/input_state.h"
#include "engine/input/input_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::Key;
using engine::PointerEvent;
using engine::PointerPhase;

// Checks input at two levels: InputState fed directly with pointer events, and InputSystem inside
// a headless App, fed by injection or through SDL's event queue. In both, input is gathered first
// and then read as the state of one frame: down and up are edges that the next frame clears, while
// held lasts until a release. The App tests therefore alternate between supplying input and
// running a frame, and the order of events within a frame matters. The small builders here and
// further down make single events, so that a test can list a frame's input in one line.
PointerEvent Ev(PointerPhase phase, int id, float x = 0.0f, float y = 0.0f) { return {phase, id, {x, y}}; }

TEST(InputStateTest, PointersFollowThePrimaryAndTheMultiTouchSwitch) {
    struct Case {
        const char* name;
        bool multiTouch;
        std::vector<PointerEvent> events;
        // How many of the events survive the filter and show up in Events(); the rest leave no
        // entry there.
        std::size_t accepted;
        bool down, held, up;
        glm::vec2 pixels;
    };
    // A press and release within one frame must still report both edges: the mouse tap ends with
    // down and up true, held false and the position of the up, (7, 8). A refused event is not the
    // same as one without effect, since the hover adds no entry yet moves the pointer to (9, 9).
    const std::vector<Case> cases = {
        {"mouse tap", true, {Ev(PointerPhase::Down, 0, 5, 6), Ev(PointerPhase::Up, 0, 7, 8)}, 2, true, false, true, {7, 8}},
        {"hover is no event but moves the pointer", true, {Ev(PointerPhase::Move, 0, 9, 9)}, 0, false, false, false, {9, 9}},
        {"repeated down keeps the first", true, {Ev(PointerPhase::Down, 1, 1, 1), Ev(PointerPhase::Down, 1, 2, 2)}, 1, true,
         true, false, {1, 1}},
        {"second finger does not move the primary", true,
         {Ev(PointerPhase::Down, 1, 1, 1), Ev(PointerPhase::Down, 2, 50, 50), Ev(PointerPhase::Move, 2, 60, 60)}, 3, true,
         true, false, {1, 1}},
        {"multi-touch off ignores a second finger and its moves and up", false,
         {Ev(PointerPhase::Down, 1, 1, 1), Ev(PointerPhase::Down, 2, 50, 50), Ev(PointerPhase::Move, 2, 60, 60),
          Ev(PointerPhase::Up, 2, 60, 60)},
         1, true, true, false, {1, 1}},
        {"up of a pointer never down", true, {Ev(PointerPhase::Up, 3, 1, 1)}, 0, false, false, false, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that no held pointer or position leaks from the case
        // before.
        engine::InputState s;
        s.SetMultiTouchEnabled(c.multiTouch);
        s.BeginFrame();
        for (const PointerEvent& e : c.events) {
            s.Apply(e);
        }
        EXPECT_EQ(s.Events().size(), c.accepted) << c.name;
        EXPECT_EQ(s.PointerDown(), c.down) << c.name;
        EXPECT_EQ(s.PointerHeld(), c.held) << c.name;
        EXPECT_EQ(s.PointerUp(), c.up) << c.name;
        EXPECT_EQ(s.PointerPixels(), c.pixels) << c.name;
        // A second frame without events: the edges and the event list must go even where the
        // pointer is still held.
        s.BeginFrame();
        EXPECT_FALSE(s.PointerDown() || s.PointerUp()) << c.name << ": edges last one frame";
        EXPECT_TRUE(s.Events().empty());
    }

    engine::InputState s;
    // With a scale of 0.5, pixel (540, 0) becomes x = 540 / 0.5 = 1080 and y = (960 - 0) / 0.5 =
    // 1920: y is flipped against the window height before it is scaled.
    s.SetScreen({1080, 960}, 0.5f);
    EXPECT_EQ(s.PixelsToUi({540, 0}), glm::vec2(1080, 1920)) << "top of the window, y up in UI units";
    EXPECT_EQ(s.UiToPixels({1080, 1920}), glm::vec2(540, 0));
}

class InputSystemTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
};

TEST_F(InputSystemTest, InjectedKeyPressesAreDownForOneFrameThenUp) {
    app.AddSubsystem(std::make_unique<engine::InputSystem>(false));
    engine::Input::InjectKeyPress(Key::Escape);
    EXPECT_FALSE(engine::Input::KeyDown(Key::Escape)) << "seen in the next frame";
    app.Frame();
    EXPECT_TRUE(engine::Input::KeyDown(Key::Escape));
    EXPECT_TRUE(engine::Input::KeyHeld(Key::Escape));
    app.Frame();
    EXPECT_TRUE(engine::Input::KeyUp(Key::Escape));
    EXPECT_FALSE(engine::Input::KeyHeld(Key::Escape));
    app.Frame();
    EXPECT_FALSE(engine::Input::KeyUp(Key::Escape));

    // Pressed again at once: released and pressed in the same frame, then released.
    engine::Input::InjectKeyPress(Key::Space);
    app.Frame();
    // The first press is still due its release, so this frame carries the up of the old press and
    // the down of the new one. Held ends up true because the new press comes last.
    engine::Input::InjectKeyPress(Key::Space);
    app.Frame();
    EXPECT_TRUE(engine::Input::KeyUp(Key::Space) && engine::Input::KeyDown(Key::Space) && engine::Input::KeyHeld(Key::Space));
    app.Frame();
    EXPECT_TRUE(engine::Input::KeyUp(Key::Space));
    EXPECT_FALSE(engine::Input::KeyHeld(Key::Space));

    // Unlike InjectKeyPress, this sets one side of the press and leaves the release to the caller.
    // Three frames are run so that the down edge of the first has passed while held remains.
    engine::Input::InjectKey(Key::W, true);
    app.RunFrames(3);
    EXPECT_TRUE(engine::Input::KeyHeld(Key::W)) << "held until released";
    EXPECT_FALSE(engine::Input::KeyDown(Key::W));
    engine::Input::InjectKey(Key::W, false);
    app.Frame();
    EXPECT_TRUE(engine::Input::KeyUp(Key::W));

    engine::Input::InjectPointerDown({10, 20});
    app.Frame();
    EXPECT_TRUE(engine::Input::PointerDown());
    EXPECT_EQ(engine::Input::PointerPixels(), glm::vec2(10, 20));
}

// SDL_Event is a union whose members share the leading type field, so setting e.type also sets the
// type seen through e.button. The which field tells a real mouse from the copies SDL makes of
// touches.
SDL_Event Mouse(Uint32 type, Uint8 button, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives touch positions as fractions from 0 to 1, not as pixels, so x and y here are fractions
// too.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Only the keycode is filled in, so the tests depend on keys being mapped by keysym.sym and not by
// scancode.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
}

TEST_F(InputSystemTest, DeviceEventsBecomeTapsKeysAndSmallFingerIds) {
    auto& input = app.AddSubsystem(std::make_unique<engine::InputSystem>(true));
    // Events passed in one call are seen in one frame, in the order given. SDL copies an event
    // when it is pushed, so the vector may die afterwards. A failed ASSERT_EQ leaves just this
    // lambda, skipping its frame, and the test goes on.
    const auto frame = [&](std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) {
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        app.Frame();
    };

    // A touch can also arrive as a mouse event marked SDL_TOUCH_MOUSEID; counting that copy would
    // turn one tap into two.
    frame({Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 1, 1), Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID, 2, 2),
           Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 30, 40)});
    ASSERT_EQ(input.State().Events().size(), 1u) << "only the real left button: touches' mouse copies are dropped";
    EXPECT_EQ(input.State().Events()[0].pointerId, 0);
    EXPECT_EQ(input.State().Events()[0].pixels, glm::vec2(30, 40));
    frame({Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 30, 40)});
    EXPECT_TRUE(input.State().PointerUp());

    // Device finger ids are large and arbitrary; ours count from 1 and are reused once free.
    // Without a window, positions are fractions of the input's screen (540x960 by default).
    frame({Finger(SDL_FINGERDOWN, 987654321, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 65537, 0.1f, 0.1f)});
    // A reference to the live list, not a copy: it has to be read before the next frame replaces
    // the contents.
    const auto& ev = input.State().Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].pointerId, 1);
    // 0.5 * 540 = 270 and 0.25 * 960 = 240.
    EXPECT_EQ(ev[0].pixels, glm::vec2(270, 240));
    EXPECT_EQ(ev[1].pointerId, 2);
    // The order matters: the up frees id 1 before finger 42 comes down and takes it, while 65537
    // still holds 2. The motion of 777 has no id to go by and is dropped, leaving two events.
    frame({Finger(SDL_FINGERUP, 987654321, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 42, 0.2f, 0.2f),
           Finger(SDL_FINGERMOTION, 777, 0.3f, 0.3f)});
    ASSERT_EQ(input.State().Events().size(), 2u) << "a finger never seen down is ignored";
    EXPECT_EQ(input.State().Events()[1].pointerId, 1);

    frame({KeyEvent(SDL_KEYDOWN, SDLK_w), KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), KeyEvent(SDL_KEYDOWN, SDLK_q)});
    EXPECT_TRUE(input.State().KeyDown(Key::W));
    EXPECT_TRUE(input.State().KeyDown(Key::Escape)) << "a phone's back button is Escape";
    // The back button pressed Escape, and the real Escape key releases it: both feed the same Key,
    // whichever device key began the press. W has had no key-up and stays held.
    frame({KeyEvent(SDL_KEYUP, SDLK_ESCAPE)});
    EXPECT_TRUE(input.State().KeyUp(Key::Escape));
    EXPECT_TRUE(input.State().KeyHeld(Key::W));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    frame({quit});
    EXPECT_TRUE(app.QuitRequested());
}

}  // namespace
