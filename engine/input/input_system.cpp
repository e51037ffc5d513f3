#include "engine/input/input_system.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace engine {

namespace {
// A key without a mapping gives nullopt, and ReadSdl then drops the event. Keycodes follow the
// keyboard layout, not the physical position of the key.
std::optional<Key> MapKey(SDL_Keycode code) {
    switch (code) {
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    default: return std::nullopt;
    }
}
// Window coordinates to drawable pixels: they differ on high-density screens. Without a window
// (events pushed by tests) the coordinates are taken as pixels.
glm::vec2 WindowScale(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) {
        return glm::vec2(1.0f);
    }
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // A zero size would divide by zero or collapse positions to the origin, so the scale falls
    // back to 1.
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) {
        return glm::vec2(1.0f);
    }
    // A window of 800 by 600 with a drawable of 1600 by 1200 gives a scale of 2, so a click at
    // (100, 50) lands on pixel (200, 100).
    return {static_cast<float>(dw) / static_cast<float>(ww), static_cast<float>(dh) / static_cast<float>(wh)};
}

// The fallback is used when the window is unknown or reports no area.
glm::vec2 DrawableSize(Uint32 windowId, glm::vec2 fallback) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    int dw = 0, dh = 0;
    if (window) {
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    }
    return dw > 0 && dh > 0 ? glm::vec2(static_cast<float>(dw), static_cast<float>(dh)) : fallback;
}
}  // namespace

// A known finger keeps its id, even if a second down arrives for it. On up the pair is erased
// after the id is read, so the caller still gets the id for the final event and the number becomes
// free.
int InputSystem::FingerId(std::int64_t deviceId, bool down, bool up) {
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        if (_fingers[i].first == deviceId) {
            const int id = _fingers[i].second;
            if (up) {
                _fingers.erase(_fingers.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return id;
        }
    }
    if (!down) {
        return -1;  // a finger we never saw go down
    }
    // With ids 1 and 2 held, lifting the first frees 1, and the next finger down takes 1 rather
    // than 3.
    int id = 1;
    while (std::any_of(_fingers.begin(), _fingers.end(), [&](const auto& f) { return f.second == id; })) {
        ++id;
    }
    _fingers.emplace_back(deviceId, id);
    return id;
}

InputSystem::InputSystem(bool readSdlEvents) : _readSdl(readSdlEvents) {
    if (_readSdl) {
        // Touches arrive as finger events; SDL's mouse copies of them would double every tap.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // On failure the object carries on with injected events alone; clearing the flag also
        // keeps the destructor from quitting a subsystem that did not start.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            log::Error("[Input] SDL events unavailable: {}", SDL_GetError());
            _readSdl = false;
        }
    }
}

InputSystem::~InputSystem() {
    if (_readSdl) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void InputSystem::InjectKeyPress(Key key) {
    InjectKey(key, true);
    _pressing.push_back(key);
}

void InputSystem::PollEvents(App& app) {
    _state.BeginFrame();
    // Presses whose down was seen last frame are released first, so a press injected again right
    // away reads as up and down again in this frame.
    if (_playback) {
        _queued.clear();
        _pressing.clear();
        _releaseNext.clear();
        _playback(app, *this);
        if (_readSdl) {
            ReadSdl(app);
        }
        return;
    }
    for (Key key : _releaseNext) {
        Apply(app, {.kind = AppliedInput::Kind::Key, .key = key, .down = false});
    }
    _releaseNext.clear();
    _releaseNext.swap(_pressing);
    _applying.clear();
    _applying.swap(_queued);
    for (const Queued& q : _applying) {
        if (q.isKey) {
            Apply(app, {.kind = AppliedInput::Kind::Key, .key = q.key, .down = q.down});
        } else {
            Apply(app, {.kind = AppliedInput::Kind::Pointer, .pointer = q.pointer});
        }
    }
    if (_readSdl) {
        ReadSdl(app);
    }
}

void InputSystem::Apply(App& app, const AppliedInput& input) {
    if (_recorder) {
        _recorder(input);
    }
    switch (input.kind) {
    case AppliedInput::Kind::Pointer: _state.Apply(input.pointer); break;
    case AppliedInput::Kind::Key: _state.ApplyKey(input.key, input.down); break;
    case AppliedInput::Kind::Wheel: _state.ApplyWheel(input.wheel); break;
    case AppliedInput::Kind::Pause:
        if (input.down != _paused) {
            _paused = input.down;
            app.SetApplicationPaused(input.down);
        }
        break;
    }
}

void InputSystem::SetPaused(App& app, bool paused) {
    if (paused == _paused || _playback) {
        return;
    }
    Apply(app, {.kind = AppliedInput::Kind::Pause, .down = paused});
}

void InputSystem::ReadSdl(App& app) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            app.Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: app.Quit(); break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_FOCUS_LOST: SetPaused(app, true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(app, false); break;
            default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(app, true); break;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(app, false); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat == 0) {
                if (const auto key = MapKey(e.key.keysym.sym); key && !_playback) {
                    Apply(app, {.kind = AppliedInput::Kind::Key, .key = *key, .down = e.type == SDL_KEYDOWN});
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !_playback) {
                const glm::vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                Apply(app, {.kind = AppliedInput::Kind::Pointer, .pointer = {.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                              .pointerId = 0,
                              .pixels = at * WindowScale(e.button.windowID)}});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !_playback) {
                const glm::vec2 at{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                Apply(app, {.kind = AppliedInput::Kind::Pointer,
                            .pointer = {.phase = PointerPhase::Move, .pointerId = 0, .pixels = at * WindowScale(e.motion.windowID)}});
            }
            break;
        case SDL_MOUSEWHEEL:
            if (!_playback) {
                Apply(app, {.kind = AppliedInput::Kind::Wheel, .wheel = e.wheel.preciseY});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Device finger ids are arbitrary; ours are small and start at 1 (0 is the mouse).
            const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN, e.type == SDL_FINGERUP);
            if (id < 0 || _playback) {
                break;
            }
            const PointerPhase phase = e.type == SDL_FINGERDOWN   ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            const glm::vec2 size = DrawableSize(e.tfinger.windowID, _state.ScreenPixels());
            Apply(app, {.kind = AppliedInput::Kind::Pointer,
                        .pointer = {.phase = phase, .pointerId = id, .pixels = {e.tfinger.x * size.x, e.tfinger.y * size.y}}});
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace engine
