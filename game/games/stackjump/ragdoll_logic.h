#pragma once
// The death fling: when the body is hit, it lets go of its constraints, falls under gravity, spins,
// and is thrown by an explosion impulse from what hit it. Enabling or disabling it puts the body
// back as it was built and stops it.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"

namespace engine {
class Collider;
}

namespace StackJump {

class DeathCheck;

class RagdollLogic final : public engine::Component {
public:
    struct Def {
        float power = 400.0f;
        float radius = 500.0f;
        float upwardsModifier = 1.5f;
        float spin = 9.0f;  // radians a second of tumble, so the fling reads at a glance
    };

    RagdollLogic(Def def, DeathCheck& deathCheck);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fling(const engine::Collider& other);
    void Restore();

    Def _def;
    engine::Ref<DeathCheck> _deathCheck;
    engine::Ref<engine::RigidBody> _body;                                  // on the same node
    engine::BodyConstraints _constraints = engine::BodyConstraints::None;  // as built
    bool _useGravity = false;                                              // as built
    engine::Subscription _onDeath;
};

}  // namespace StackJump
