/*
 * Records what callers ask of a body between fixed steps and leaves the moving to the physics
 * step. Settings go into _def and velocities into their own fields with a flag in _pending, where
 * forces and impulses add up until the step takes them. The constructor registers the body and the
 * destructor hands it to physics::Leave.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/node.h"
#include "engine/physics/physics_registry.h"

#include <glm/gtx/norm.hpp>

#include <stdexcept>

namespace engine {

namespace {

glm::vec3 Unfrozen(BodyConstraints c) {
    return {HasAny(c, BodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasAny(c, BodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasAny(c, BodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

}  // namespace

RigidBody::RigidBody(const RigidBodyDef& def) : _def(def), _serial(physics::NextSerial()) {
    SetMass(def.mass);
    physics::Bodies().Add(this);
}

RigidBody::~RigidBody() { physics::Leave(this); }

void RigidBody::SetMass(float mass) {
    // Written as a negation so that NaN is refused too.
    if (!(mass > 0.0f)) {
        throw std::invalid_argument("RigidBody mass must be positive (use SetKinematic for a body that does not move)");
    }
    _def.mass = mass;
}

void RigidBody::SetKinematic(bool kinematic) {
    _def.kinematic = kinematic;
    // Pushes queued while dynamic must not fire if the body turns dynamic again.
    if (kinematic) {
        _pending = {};
    }
}

void RigidBody::SetVelocity(const glm::vec3& v) {
    _velocity = v * Unfrozen(_def.constraints);
    _pending.velocitySet = true;
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
    _angularVelocity = HasAny(_def.constraints, BodyConstraints::FreezeRotation) ? glm::vec3(0.0f) : w;
    _pending.angularSet = true;
}

void RigidBody::AddForce(const glm::vec3& force, Push push) {
    if (_def.kinematic) {
        return;
    }
    if (push == Push::Force) {
        _pending.force += force;
    } else {
        _pending.impulse += force;
    }
}

void RigidBody::AddExplosion(const Explosion& blast) {
    if (_def.kinematic || blast.radius <= 0.0f) {
        return;
    }
    const glm::vec3 position = GetNode().WorldPosition();
    const float distance = glm::length(position - blast.center);
    if (distance >= blast.radius) {
        return;
    }
    const glm::vec3 from = blast.center - glm::vec3(0.0f, blast.upwardLift, 0.0f);
    glm::vec3 direction = position - from;
    // A body at the lowered point has no direction, and normalizing zero would give NaN, so it
    // goes straight up.
    direction = glm::length2(direction) > 1e-12f ? glm::normalize(direction) : glm::vec3(0.0f, 1.0f, 0.0f);
    // Falloff uses the distance to the true center: strength 10 and radius 4 at distance 1 give
    // 7.5.
    AddForce(direction * (blast.strength * (1.0f - distance / blast.radius)), blast.push);
}

}  // namespace engine
