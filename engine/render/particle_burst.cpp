/*
 * Runs a fixed pool of mesh nodes as particles: Awake creates them inactive, Emit starts them, and
 * Update ages, moves and finally hides them. A life of exactly 0 marks a free slot, which Emit,
 * Update and AliveCount all rely on. Show writes a particle's state to its node in local
 * coordinates, so live particles move along with the emitter.
 */
#include "engine/render/particle_burst.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

ParticleBurst::ParticleBurst(ParticleBurstSettings settings)
    : _settings(settings), _random(settings.seed == 0 ? 1u : settings.seed) {
    // Emit takes indices modulo the pool size, so the pool must hold at least one particle once
    // awake.
    _settings.poolSize = std::max<std::size_t>(1, _settings.poolSize);
}

void ParticleBurst::Awake() {
    _pool.resize(_settings.poolSize);
    for (Particle& p : _pool) {
        Node& node = GetNode().AddChild("Particle");
        node.SetActive(false);
        p.renderer = &node.AddComponent<MeshRenderer>(_settings.primitive, Material{.color = _settings.color, .unlit = _settings.unlit});
        p.node = &node;
    }
}

glm::vec3 ParticleBurst::RandomDirection() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Uniform over the cap of the cone: cos(theta) uniform between cos(spread) and 1.
    const float cosSpread = std::cos(glm::radians(std::clamp(_settings.spreadDegrees, 0.0f, 180.0f)));
    // The spread is measured from the axis: 0 gives the axis itself, 90 a half sphere, 180 the
    // whole sphere. At 60 the cosine is 0.5, and a draw of 0.5 gives z = 0.75.
    const float z = cosSpread + (1.0f - cosSpread) * unit(_random);
    const float phi = 2.0f * glm::pi<float>() * unit(_random);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 local{r * std::cos(phi), r * std::sin(phi), z};
    // Normalizing a zero vector gives no usable direction, so zero falls back to +Y.
    const glm::vec3 axis = glm::length(_settings.direction) > 0.0f ? glm::normalize(_settings.direction) : glm::vec3(0, 1, 0);
    return glm::quat(glm::vec3(0.0f, 0.0f, 1.0f), axis) * local;
}

void ParticleBurst::Emit(std::size_t count, const glm::vec3& offset) {
    if (_pool.empty()) {
        return;  // not awake yet (inactive node)
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A count above the pool size restarts particles from this same call: 6 from an idle pool of 4
    // reuses two.
    for (std::size_t n = 0; n < count; ++n) {
        // The first free particle from the cursor on; when all are alive, the one at the cursor
        // (emitted longest ago, since the cursor goes round in emit order).
        std::size_t index = _next;
        for (std::size_t k = 0; k < _pool.size(); ++k) {
            const std::size_t i = (_next + k) % _pool.size();
            if (_pool[i].life == 0.0f) {
                index = i;
                break;
            }
        }
        _next = (index + 1) % _pool.size();
        Particle& p = _pool[index];
        const float speed = _settings.speedMin + (_settings.speedMax - _settings.speedMin) * unit(_random);
        p.position = offset;
        p.velocity = RandomDirection() * speed;
        p.age = 0.0f;
        // The minimum keeps a live particle from looking free and keeps Show from dividing by 0.
        p.life = std::max(0.01f, _settings.lifetimeMin + (_settings.lifetimeMax - _settings.lifetimeMin) * unit(_random));
        if (Node* node = p.node.Get()) {
            node->SetActive(true);
        }
        Show(p);
    }
}

void ParticleBurst::Update() {
    const float dt = Time::DeltaTime();
    if (dt <= 0.0f) {
        return;
    }
    for (Particle& p : _pool) {
        if (p.life == 0.0f) {
            continue;
        }
        p.age += dt;
        if (p.age >= p.life) {
            p.life = 0.0f;
            if (Node* node = p.node.Get()) {
                node->SetActive(false);
            }
            continue;
        }
        // Position uses the velocity just updated: from rest, gravity -10 and a step of 0.1 give
        // velocity -1 and a move of -0.1.
        p.velocity += _settings.gravity * dt;
        p.position += p.velocity * dt;
        Show(p);
    }
}

void ParticleBurst::Show(Particle& p) const {
    Node* node = p.node.Get();
    if (!node) {
        return;
    }
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    node->SetLocalPosition(p.position);
    node->SetLocalScale(glm::vec3(_settings.startScale + (_settings.endScale - _settings.startScale) * t));
    Color c = _settings.color;
    // Only alpha changes with age; below 0.999 the material counts as transparent.
    c.a = _settings.startAlpha + (_settings.endAlpha - _settings.startAlpha) * t;
    p.renderer->SetColor(c);
}

std::size_t ParticleBurst::AliveCount() const {
    return static_cast<std::size_t>(std::count_if(_pool.begin(), _pool.end(), [](const Particle& p) { return p.life > 0.0f; }));
}

}  // namespace engine
