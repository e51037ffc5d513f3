#pragma once
// One input event as the input phase applied it: what a replay stores per frame and applies again
// in the same frame when played back (see InputSystem::SetRecorder and SetPlayback).

#include "engine/input/input_state.h"

#include <cstdint>

namespace engine {

struct AppliedInput {
    enum class Kind : std::uint8_t { Pointer, Key, Wheel, Pause };
    Kind kind = Kind::Pointer;
    PointerEvent pointer{};  // Pointer
    Key key = Key::W;        // Key
    bool down = false;       // Key: pressed; Pause: paused
    float wheel = 0.0f;      // Wheel
};

}  // namespace engine
