#pragma once
// The physics world: Bullet behind the engine's colliders and rigid bodies.
//
// Each fixed step (after the components' FixedUpdate), in this order:
//   1. bodies and colliders are read from their nodes: new ones join, gone or disabled ones leave,
//      poses, shapes, flags and pending pushes are taken over;
//   2. Bullet steps once by the fixed step;
//   3. dynamic bodies write their pose back to their nodes;
//   4. trigger contacts are compared with the last step's and delivered through App::Guarded to
//      every live component on each collider's node, with the other collider as the argument.
// Contacts are seen as the poses stood at the start of the step (after FixedUpdate).
//
// Delivery order within a step: first every exit, then every enter, then every stay; within each
// kind, pairs in order of their colliders' creation (the older collider of a pair decides, then the
// younger); within a pair, the older collider's node first. A callback may switch off or destroy
// colliders: contacts not yet delivered to them are dropped. A collider that is disabled,
// deactivated or destroyed ends its contacts without an exit.
//
// Default-constructible so that the app can add it: app.AddSubsystem(std::make_unique<PhysicsWorld>()).

#include "engine/core/subsystem.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <memory>

namespace engine {

class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(App& app, float dt) override;
    void Shutdown(App& app) override;

    glm::vec3 Gravity() const { return _gravity; }
    void SetGravity(const glm::vec3& g);

    // All layers collide with all by default. Takes effect at the next step.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // Figures for tests and benchmarks.
    std::size_t BodyCount() const;
    std::size_t ObjectCount() const;       // every Bullet object: bodies and stand-alone colliders
    std::size_t TriggerContactCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};
};

}  // namespace engine
