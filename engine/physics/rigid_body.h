#pragma once
// Rigid bodies. A dynamic body is moved by the physics step and writes its pose back to its node
// after every step; moving the node yourself teleports the body at the next step. A kinematic body is
// moved only by its node (read at every step) and pushes dynamic bodies out of its way; gravity,
// forces and impulses do not move it.
//
// The body's shape is the first enabled solid (non-trigger) Collider on the body's own node; a body
// without one still moves but touches nothing. Colliders on child nodes follow their nodes and count
// as part of the body for trigger contacts (see collider.h).
//
// Velocities, forces and impulses set between steps take effect at the next step; Velocity() reads
// the value of the last step, or what was set since. A dynamic body that has rested for a while
// sleeps (the step skips it) until something touches it or any of its settings, its node's pose or a
// push changes. Main thread only.

#include "engine/core/component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

// Constraint flags: which axes the solver may not move or turn the body along.
enum class BodyConstraints : std::uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = (1 << 0) | (1 << 1) | (1 << 2),
    FreezeRotation = (1 << 3) | (1 << 4) | (1 << 5),
    FreezeAll = 0x3f,
};

constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
    return static_cast<BodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
    return static_cast<BodyConstraints>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr BodyConstraints operator~(BodyConstraints a) {
    return static_cast<BodyConstraints>(~static_cast<std::uint8_t>(a) & 0x3f);
}
constexpr bool HasAny(BodyConstraints set, BodyConstraints flags) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flags)) != 0;
}

// How a push acts: Force is newtons spread over the next fixed step (velocity change F·dt/m);
// Impulse is newton-seconds at once (velocity change J/m).
enum class Push : std::uint8_t { Force, Impulse };

// A blast that throws bodies away from `center`. Strength falls off linearly to 0 at `radius`; a
// body farther away is untouched. The direction runs from a point `upwardLift` units below the
// center, so bodies level with the blast are thrown upwards too.
struct Explosion {
    float strength = 0.0f;
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    float upwardLift = 0.0f;
    Push push = Push::Impulse;
};

struct RigidBodyDef {
    float mass = 1.0f;
    bool useGravity = true;
    bool kinematic = false;
    BodyConstraints constraints = BodyConstraints::None;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
};

class RigidBody final : public Component {
public:
    RigidBody() : RigidBody(RigidBodyDef{}) {}
    explicit RigidBody(const RigidBodyDef& def);
    ~RigidBody() override;

    float Mass() const { return _def.mass; }
    // Throws std::invalid_argument for a mass that is not positive.
    void SetMass(float mass);
    bool UseGravity() const { return _def.useGravity; }
    void SetUseGravity(bool on) { _def.useGravity = on; }
    bool IsKinematic() const { return _def.kinematic; }
    void SetKinematic(bool kinematic);
    BodyConstraints Constraints() const { return _def.constraints; }
    void SetConstraints(BodyConstraints constraints) { _def.constraints = constraints; }
    float LinearDamping() const { return _def.linearDamping; }
    void SetLinearDamping(float d) { _def.linearDamping = d; }
    float AngularDamping() const { return _def.angularDamping; }
    void SetAngularDamping(float d) { _def.angularDamping = d; }

    // World units per second; frozen axes read and stay 0.
    glm::vec3 Velocity() const { return _velocity; }
    void SetVelocity(const glm::vec3& v);
    // Radians per second about each world axis.
    glm::vec3 AngularVelocity() const { return _angularVelocity; }
    void SetAngularVelocity(const glm::vec3& w);

    void AddForce(const glm::vec3& force, Push push = Push::Force);
    void AddImpulse(const glm::vec3& impulse) { AddForce(impulse, Push::Impulse); }
    // Does nothing to a kinematic body or one out of the blast's reach.
    void AddExplosion(const Explosion& blast);

    // Filled by the physics world; not for game code.
    struct Pending {
        glm::vec3 force{0.0f};      // newtons for the next step
        glm::vec3 impulse{0.0f};    // newton-seconds
        bool velocitySet = false;   // SetVelocity since the last step
        bool angularSet = false;
    };
    Pending& PendingPushes() { return _pending; }
    void StoreStepResult(const glm::vec3& velocity, const glm::vec3& angular) {
        _velocity = velocity;
        _angularVelocity = angular;
    }
    std::uint64_t Serial() const { return _serial; }

private:
    RigidBodyDef _def;
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    Pending _pending;
    std::uint64_t _serial;
};

}  // namespace engine
