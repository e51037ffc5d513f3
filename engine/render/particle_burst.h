#pragma once
// A simple particle burst: a pool of small primitives made once, thrown out from the node by
// Emit(), falling under gravity, shrinking and fading over their life, then put back. Nothing is
// allocated after the pool exists. Particles live in the node's space (they move with it), so put
// the burst on a node that stays where the effect happens. Game time: a paused game holds them.
//
//   auto& sparks = node.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.color = Rgb(0xffd54f)});
//   sparks.Emit(24);

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class MeshRenderer;
class Node;

struct ParticleBurstSettings {
    std::size_t poolSize = 64;           // most particles alive at once; more emitted reuse the oldest
    Primitive primitive = Primitive::Box;
    Color color{1.0f};
    bool unlit = true;                   // sparks glow in their own color, whatever the light
    float speedMin = 2.0f;               // units a second, in a random direction
    float speedMax = 5.0f;
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // the cone's axis
    float spreadDegrees = 60.0f;         // half-angle of the cone (180: every direction)
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};
    float lifetimeMin = 0.6f;            // seconds
    float lifetimeMax = 1.0f;
    float startScale = 0.2f;
    float endScale = 0.0f;
    float startAlpha = 1.0f;
    float endAlpha = 0.0f;
    std::uint32_t seed = 1;              // its own draws: effects never disturb the game's random
};

class ParticleBurst final : public Component {
public:
    explicit ParticleBurst(ParticleBurstSettings settings = {});

    // Throws `count` particles out from the node's origin (plus `offset`, in its space).
    void Emit(std::size_t count, const glm::vec3& offset = glm::vec3(0.0f));
    std::size_t AliveCount() const;
    const ParticleBurstSettings& Settings() const { return _settings; }

    void Awake() override;
    void Update() override;

private:
    struct Particle {
        Ref<Node> node;
        MeshRenderer* renderer = nullptr;  // on `node`, which this component's node owns
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 0.0f;  // 0: free
    };

    glm::vec3 RandomDirection();
    void Show(Particle& p) const;

    ParticleBurstSettings _settings;
    std::vector<Particle> _pool;
    std::size_t _next = 0;  // where the search for a free particle starts
    std::minstd_rand _random;
};

}  // namespace engine
