/*
 * Starts SDL's controller subsystem on first use, then keeps one controller open between calls and
 * looks for another once it is unplugged. Every failure ends in a log line, so callers need no
 * check.
 */
#include "platform/device/vibration.h"

#include "engine/core/log.h"

#include <SDL.h>

namespace platform::device {
namespace {

// Used for both motors: 49152 of at most 65535, about three quarters.
constexpr Uint16 kStrength = 0xC000;
constexpr Uint32 kShortMs = 80;

SDL_GameController* Controller(void* handle) { return static_cast<SDL_GameController*>(handle); }

}  // namespace

ControllerVibrator::~ControllerVibrator() {
    if (_controller != nullptr) {
        // The controller is closed before its subsystem shuts down.
        SDL_GameControllerClose(Controller(_controller));
    }
    if (_initialised) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void ControllerVibrator::Vibrate() {
    if (!_initialised) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            engine::log::Info("[Vibration] Vibrate (no controller support: {})", SDL_GetError());
            // `_initialised` stays false, so the next call tries again.
            return;
        }
        _initialised = true;
    }
    // Dropping the stale handle lets the scan below run again in the same call.
    if (_controller != nullptr && !SDL_GameControllerGetAttached(Controller(_controller))) {
        SDL_GameControllerClose(Controller(_controller));
        _controller = nullptr;
    }
    for (int i = 0; _controller == nullptr && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            // A failed open leaves the pointer null, and the loop goes on to the next device.
            _controller = SDL_GameControllerOpen(i);
        }
    }
    if (_controller == nullptr || SDL_GameControllerRumble(Controller(_controller), kStrength, kStrength, kShortMs) != 0) {
        engine::log::Info("[Vibration] Vibrate (no controller with rumble connected)");
    }
}

IVibrator& DefaultVibrator() {
    static ControllerVibrator vibrator;
    return vibrator;
}

}  // namespace platform::device
