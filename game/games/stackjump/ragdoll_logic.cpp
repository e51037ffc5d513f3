/*
 * Takes down the body's constraints and gravity flag in Awake, then moves the body between that
 * built state and a free tumble. The death event that Awake subscribes to runs Fling, while
 * enabling and disabling both run Restore, so a reused node starts again at rest.
 */
#include "game/games/stackjump/ragdoll_logic.h"

#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "game/games/stackjump/contact_checks.h"

#include <stdexcept>

namespace StackJump {

RagdollLogic::RagdollLogic(Def def, DeathCheck& deathCheck) : _def(def), _deathCheck(deathCheck) {}

void RagdollLogic::Awake() {
    _body = GetComponent<engine::RigidBody>();
    if (!_body) {
        throw std::logic_error("StackJump: RagdollLogic needs a RigidBody on its node");
    }
    _constraints = _body->Constraints();
    _useGravity = _body->UseGravity();
    _onDeath = _deathCheck->OnDeathEvent.Add([this](engine::Collider& other) { Fling(other); });
}

void RagdollLogic::OnEnable() { Restore(); }
void RagdollLogic::OnDisable() { Restore(); }

void RagdollLogic::Restore() {
    if (!_body) {
        return;
    }
    _body->SetConstraints(_constraints);
    _body->SetUseGravity(_useGravity);
    _body->SetVelocity(glm::vec3(0.0f));
    _body->SetAngularVelocity(glm::vec3(0.0f));
}

void RagdollLogic::Fling(const engine::Collider& other) {
    if (!_body) {
        return;
    }
    // Constraints are lifted before the impulse and the spin, so no locked axis is in force when
    // they are applied.
    _body->SetUseGravity(true);
    _body->SetConstraints(engine::BodyConstraints::None);
    const glm::vec3 from = other.GetNode().WorldPosition();
    _body->AddExplosion(
        engine::Explosion{.strength = _def.power, .center = from, .radius = _def.radius, .upwardLift = _def.upwardsModifier});
    // Tumble away from the side the block came from.
    const float side = from.x > GetNode().WorldPosition().x ? 1.0f : -1.0f;
    // Set after the explosion, so this replaces the spin rather than adding to it. With spin 9, a
    // source at larger x gives (3.6, 0, 9); one at smaller or equal x gives (3.6, 0, -9).
    _body->SetAngularVelocity({_def.spin * 0.4f, 0.0f, _def.spin * side});
}

}  // namespace StackJump
