#pragma once
// Smooth damp: moves a value towards a target like a critically damped spring (no overshoot, no
// oscillation), reaching it in about `smoothTime` seconds, never faster than `maxSpeed` units a
// second. The caller keeps `velocity` between calls (start it at zero). Cameras and followers.
//
//   _position = engine::SmoothDamp(_position, target, _velocity, 0.3f, 20.0f, engine::Time::DeltaTime());

#include <glm/vec3.hpp>

#include <limits>

namespace engine {

inline constexpr float kUnlimitedSpeed = std::numeric_limits<float>::infinity();

// A non-positive `dt` changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed, float dt);

}  // namespace engine
