#include "engine/anim/smooth_damp.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {
namespace {

// The spring's decay over one step: exp(-omega * dt) by its cubic Padé-like approximation, which
// stays stable for any step (no overshoot even at a low frame rate).
float Decay(float x) { return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); }

}  // namespace

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed, float dt) {
    if (!(dt > 0.0f)) {
        return current;
    }
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega * dt);
    const float maxChange = maxSpeed * smoothTime;
    glm::vec3 change = current - target;
    if (const float length = glm::length(change); length > maxChange) {
        change *= maxChange / length;
    }
    const glm::vec3 goal = current - change;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = goal + (change + temp) * decay;
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    // One axis of the vector form: the same spring, clamp and landing.
    glm::vec3 v(velocity, 0.0f, 0.0f);
    const float out = SmoothDamp(glm::vec3(current, 0.0f, 0.0f), glm::vec3(target, 0.0f, 0.0f), v, smoothTime, maxSpeed, dt).x;
    velocity = v.x;
    return out;
}

}  // namespace engine
