/*
 * Moves a node by the sum of the running shakes and puts it back when disabled. LateUpdate
 * advances each shake's fade and noise position, adds up the offsets and drops finished shakes.
 * _rest keeps the unshaken position and _written the last one set here; comparing _written with
 * the node shows whether other code moved it.
 */
#include "engine/render/camera_shake.h"

#include "engine/core/node.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Hash(std::int32_t n) {
    auto x = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0x7FFFFFu) - 1.0f;  // -1..1
}

// Smooth 1D value noise in -1..1: random values at whole numbers, eased between them.
float Noise(float t) {
    const float base = std::floor(t);
    const float f = t - base;
    // Flat at both ends, so the noise has no kink at whole numbers; f = 0.25 gives s = 0.15625.
    const float s = f * f * (3.0f - 2.0f * f);
    const auto i = static_cast<std::int32_t>(base);
    return Hash(i) + (Hash(i + 1) - Hash(i)) * s;
}

}  // namespace

CameraShake::CameraShake() { _shakes.reserve(8); }

CameraShake::ShakeId CameraShake::ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut) {
    return Add(magnitude, roughness, fadeIn, fadeOut, false);
}

CameraShake::ShakeId CameraShake::StartShake(float magnitude, float roughness, float fadeIn) {
    return Add(magnitude, roughness, fadeIn, 0.0f, true);
}

CameraShake::ShakeId CameraShake::Add(float magnitude, float roughness, float fadeIn, float fadeOut, bool sustain) {
    // Incremented before tick is computed, so id 1 starts at 131.7 and id 2 at 263.4.
    Shake s{.id = ++_nextId,
            .magnitude = std::max(0.0f, magnitude),
            .roughness = std::max(0.0f, roughness),
            .fadeIn = std::max(0.0f, fadeIn),
            .fadeOut = std::max(0.0f, fadeOut),
            .tick = static_cast<float>(_nextId) * 131.7f,  // apart on the noise; no shared random draw
            .sustain = sustain};
    // Skips the rise, which would divide by zero in LateUpdate.
    if (s.fadeIn == 0.0f) {
        s.strength = 1.0f;
        s.rising = false;
    }
    _shakes.push_back(s);
    return s.id;
}

void CameraShake::StopShake(ShakeId id, float fadeOut) {
    for (Shake& s : _shakes) {
        if (s.id == id) {
            // With both flags off, LateUpdate fades from the current strength: 0.5 with a fadeOut
            // of 1 ends after half a second.
            s.sustain = false;
            s.rising = false;
            s.fadeOut = std::max(0.0f, fadeOut);
        }
    }
}

void CameraShake::LateUpdate() {
    Node& node = GetNode();
    const glm::vec3 here = node.LocalPosition();
    // Someone else placed the camera since our last write: that is the new rest position.
    if (!_applied || here != _written) {
        // A position written here includes the offset; taking that as the rest would make the
        // camera drift.
        _rest = here;
    }
    const glm::vec3 rest = _rest;
    const float dt = Time::DeltaTime();
    glm::vec3 sum(0.0f);
    for (Shake& s : _shakes) {
        if (s.rising) {
            s.strength = std::min(1.0f, s.strength + dt / s.fadeIn);
            s.rising = s.strength < 1.0f;
        } else if (!s.sustain) {
            s.strength = s.fadeOut > 0.0f ? std::max(0.0f, s.strength - dt / s.fadeOut) : 0.0f;
        }
        s.tick += dt * s.roughness;
        const float amount = s.magnitude * s.strength;
        // Three places on the same noise keep the axes from moving in step.
        sum += amount * glm::vec3(Noise(s.tick), Noise(s.tick + 97.3f), Noise(s.tick + 211.7f));
    }
    std::erase_if(_shakes, [](const Shake& s) { return !s.rising && !s.sustain && s.strength <= 0.0f; });
    _offset = sum * _influence;
    _written = rest + _offset;
    _applied = true;
    node.SetLocalPosition(_written);
}

void CameraShake::OnDisable() { Restore(); }

void CameraShake::Restore() {
    Node& node = GetNode();
    // A position set by other code since the last write is left alone.
    if (_applied && node.LocalPosition() == _written) {
        node.SetLocalPosition(_rest);
    }
    _offset = glm::vec3(0.0f);
    _applied = false;
}

}  // namespace engine
