#include "engine/physics/physics_world.h"

#include "engine/physics/bullet_memory.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/physics/physics_registry.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Shapes must overlap by more than this to be in contact: faces that touch are not.
constexpr float kTouchTolerance = 1e-4f;
// Keeps a flat shape from reaching Bullet with no thickness: a box of size (2, 0, 2) gets a half
// height of 0.0001.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The glm constructor takes w first and Bullet's takes it last, so the components are reordered in
// both directions.
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

btTransform Pose(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(glm::normalize(rotation)), ToBt(position));
}

// What every Bullet object's user pointer names: who it stands for, and what the pair filter needs.
struct ObjectTag {
    Ref<Collider> collider;  // empty for a body with no solid collider
    std::uint64_t colliderSerial = 0;
    std::uint64_t ownerSerial = 0;  // the RigidBody it belongs to, 0 for none
    bool trigger = false;
    bool dynamic = false;
};

// A collider's shape in world units, compared between steps to know when to rebuild it.
struct ShapeKey {
    Collider::Shape kind = Collider::Shape::Box;
    glm::vec3 extents{0.0f};  // box: half extents; sphere: radius in x
    glm::vec3 offset{0.0f};   // the center, scaled
    bool operator==(const ShapeKey&) const = default;
};

// Extents use the absolute scale, while the offset keeps its sign so that a mirrored node mirrors
// the center. A box with size 2 and center 1 along x under a scale of -3 gets a half extent of 3
// and an offset of -3. A sphere cannot be stretched, so the largest axis wins: radius 0.5 under
// scale (1, 3, 2) becomes 1.5.
ShapeKey KeyOf(const Collider& c, const glm::vec3& worldScale) {
    const glm::vec3 scale = glm::abs(worldScale);
    ShapeKey key{.kind = c.GetShape(), .offset = c.Center() * worldScale};
    if (c.GetShape() == Collider::Shape::Box) {
        key.extents = glm::max(c.Size() * scale * 0.5f, glm::vec3(kMinExtent));
    } else {
        key.extents = glm::vec3(std::max(c.Radius() * std::max({scale.x, scale.y, scale.z}), kMinExtent), 0.0f, 0.0f);
    }
    return key;
}

std::unique_ptr<btConvexInternalShape> MakeShape(const ShapeKey& key) {
    if (key.kind == Collider::Shape::Sphere) {
        return std::make_unique<btSphereShape>(key.extents.x);
    }
    auto box = std::make_unique<btBoxShape>(ToBt(key.extents));
    // Bullet's default margin would turn a thin box inside out.
    const float smallest = std::min({key.extents.x, key.extents.y, key.extents.z});
    // Half extents of (1, 0.05, 1) give a margin of 0.01; once the smallest reaches 0.2 the margin
    // stays at 0.04.
    box->setMargin(std::min(0.04f, smallest * 0.2f));
    return box;
}

template <typename T>
bool Live(const T* component) {
    return component && component->IsAlive() && component->IsActiveAndEnabled();
}

// The first live solid collider on the body's own node: the body's shape.
Collider* ShapeColliderOf(const RigidBody& body) {
    const Node& node = body.GetNode();
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        auto* c = dynamic_cast<Collider*>(&node.ComponentAt(i));
        if (Live(c) && !c->IsTrigger()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

struct PhysicsWorld::Impl {
    // Decides which pairs Bullet looks at closely; see collider.h for the contact rules.
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // This callback replaces Bullet's own group and mask test, so the test is repeated
            // here. Each side must accept the other, and the comparison is with 0 because layer 31
            // uses the sign bit.
            if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
                (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
                return false;
            }
            const auto* a = static_cast<const ObjectTag*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            const auto* b = static_cast<const ObjectTag*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            if (!a || !b) {
                return false;
            }
            if (a->ownerSerial != 0 && a->ownerSerial == b->ownerSerial) {
                return false;
            }
            // A trigger pair needs an owner on at least one side: a volume against a bare wall has
            // owners 0 and 0 and is dropped, while against a body with serial 7 it passes. Solid
            // pairs need a dynamic side instead, so a kinematic platform ignores a fixed floor.
            if (a->trigger || b->trigger) {
                return a->ownerSerial != 0 || b->ownerSerial != 0;
            }
            return a->dynamic || b->dynamic;
        }
    };

    struct BodyEntry {
        Ref<RigidBody> body;
        std::uint64_t stamp = 0;
        ObjectTag tag;
        ShapeKey key;
        std::uint64_t shapeColliderSerial = 0;
        int layer = 0;
        bool kinematic = false;
        float mass = 1.0f;
        // Members are destroyed in reverse order, so the Bullet body goes first, then the
        // compound, then the shape that both may point to.
        std::unique_ptr<btConvexInternalShape> shape;
        std::unique_ptr<btCompoundShape> compound;
        btEmptyShape empty;
        std::unique_ptr<btRigidBody> rb;
        // What Configure last gave Bullet, so that a step with no change neither resets nor wakes it.
        struct Settings {
            BodyConstraints constraints = BodyConstraints::None;
            float linearDamping = 0;
            float angularDamping = 0;
            glm::vec3 gravity{0.0f};
            bool operator==(const Settings&) const = default;
        } settings;
        bool fresh = true;                // rebuilt this step: Configure must apply everything
        glm::vec3 writtenPosition{0.0f};  // the node's pose as we left it, to see when someone moved it
        glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool inWorld = false;
    };

    struct ColliderEntry {
        Ref<Collider> collider;
        std::uint64_t stamp = 0;
        ObjectTag tag;
        ShapeKey key;
        int layer = 0;
        std::unique_ptr<btConvexInternalShape> shape;
        std::unique_ptr<btCollisionObject> object;
        bool inWorld = false;
    };

    struct Contact {
        std::uint64_t first = 0;  // the older collider's serial
        std::uint64_t second = 0;
        Ref<Collider> a;
        Ref<Collider> b;
        bool operator<(const Contact& o) const { return std::tie(first, second) < std::tie(o.first, o.second); }
        bool SamePair(const Contact& o) const { return first == o.first && second == o.second; }
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::unordered_map<std::uint64_t, std::unique_ptr<BodyEntry>> bodies;
    std::unordered_map<std::uint64_t, std::unique_ptr<ColliderEntry>> colliders;
    std::array<std::uint32_t, Collider::kLayerCount> layerMasks;
    bool layersChanged = false;
    std::uint64_t stamp = 0;
    std::uint64_t newestBody = 0;  // the newest serial seen, so that new components get their entry once
    std::uint64_t newestCollider = 0;
    float lastDt = 0.02f;

    std::vector<Contact> contacts;      // this step's, sorted
    std::vector<Contact> lastContacts;  // the previous step's, sorted
    // Scratch lists kept between steps so that a warm step allocates nothing.
    std::vector<Contact> exits, enters, stays;
    std::vector<Ref<Component>> targets;
    std::vector<std::uint64_t> stale;
    std::vector<ColliderEntry*> switchedOff;  // made switched off during this pass, in the world until its end
    std::vector<BodyEntry*> switchedOffBodies;

    Impl() {
        layerMasks.fill(0xffffffffu);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Room for more trigger contacts than a game has at once, so that a new peak (several
        // pickups touched in one step) does not grow the lists during play.
        constexpr std::size_t kContacts = 64;
        for (std::vector<Contact>* list : {&contacts, &lastContacts, &exits, &enters, &stays}) {
            list->reserve(kContacts);
        }
        targets.reserve(16);
    }

    // The entry maps are declared after the world and would be destroyed before it, so the objects
    // are first taken out of the world here.
    ~Impl() { Clear(); }

    int GroupOf(int layer) const { return static_cast<int>(1u << layer); }
    int MaskOf(int layer) const { return static_cast<int>(layerMasks[static_cast<std::size_t>(layer)]); }

    void Clear() {
        for (auto& [serial, e] : bodies) {
            RemoveBody(*e);
        }
        for (auto& [serial, e] : colliders) {
            RemoveObject(*e);
        }
        bodies.clear();
        colliders.clear();
        newestBody = 0;
        newestCollider = 0;
        contacts.clear();
        lastContacts.clear();
    }

    void RemoveBody(BodyEntry& e) {
        if (e.inWorld) {
            world.removeRigidBody(e.rb.get());
            e.inWorld = false;
        }
    }

    void RemoveObject(ColliderEntry& e) {
        if (e.inWorld) {
            world.removeCollisionObject(e.object.get());
            e.inWorld = false;
        }
    }

    // --- 1. Reading bodies and colliders from their nodes --------------------------------------

    void SyncBodies(const glm::vec3& gravity) {
        std::uint64_t newest = newestBody;
        for (RigidBody* body : physics::Bodies().Items()) {
            if (Live(body)) {
                SyncBody(*body, gravity);
            } else if (body && body->Serial() > newestBody && body->IsAlive()) {
                MakeSwitchedOff(*body);
            }
            newest = std::max(newest, body ? body->Serial() : 0);
        }
        newestBody = newest;
        for (BodyEntry* e : switchedOffBodies) {
            RemoveBody(*e);
        }
        switchedOffBodies.clear();
    }

    // As for colliders below: a body made switched off is built now (without its shape, which comes
    // with its first use) and goes into the world until the end of the pass, for Bullet's free lists.
    void MakeSwitchedOff(RigidBody& body) {
        BodyEntry& e = MakeBodyEntry(body);
        if (e.rb) {
            return;
        }
        RebuildBody(e, body, nullptr, ShapeKey{}, 0);
        switchedOffBodies.push_back(&e);
    }

    BodyEntry& MakeBodyEntry(RigidBody& body) {
        auto& slot = bodies[body.Serial()];
        if (!slot) {
            slot = std::make_unique<BodyEntry>();
            slot->body = &body;
        }
        return *slot;
    }

    void SyncBody(RigidBody& body, const glm::vec3& gravity) {
        BodyEntry& e = MakeBodyEntry(body);
        e.stamp = stamp;
        Node& node = body.GetNode();
        Collider* shapeCollider = ShapeColliderOf(body);
        const ShapeKey key = shapeCollider ? KeyOf(*shapeCollider, node.WorldScale()) : ShapeKey{};
        const std::uint64_t shapeSerial = shapeCollider ? shapeCollider->Serial() : 0;
        const int layer = shapeCollider ? shapeCollider->Layer() : 0;
        const bool rebuild = !e.rb || !e.inWorld || key != e.key || shapeSerial != e.shapeColliderSerial || layer != e.layer ||
                             body.IsKinematic() != e.kinematic || body.Mass() != e.mass || layersChanged;
        if (rebuild) {
            RebuildBody(e, body, shapeCollider, key, layer);
        }
        e.fresh = rebuild;
        Configure(e, body, gravity);
        PlaceBody(e, body, node, rebuild);
        ApplyPushes(e, body);
    }

    void RebuildBody(BodyEntry& e, RigidBody& body, Collider* shapeCollider, const ShapeKey& key, int layer) {
        RemoveBody(e);
        e.key = key;
        e.shapeColliderSerial = shapeCollider ? shapeCollider->Serial() : 0;
        e.layer = layer;
        e.kinematic = body.IsKinematic();
        e.mass = body.Mass();
        e.tag = ObjectTag{.collider = shapeCollider,
                          .colliderSerial = e.shapeColliderSerial,
                          .ownerSerial = body.Serial(),
                          .trigger = false,
                          .dynamic = !e.kinematic};
        btCollisionShape* shape = &e.empty;
        e.compound.reset();
        e.shape.reset();
        if (shapeCollider) {
            e.shape = MakeShape(key);
            shape = e.shape.get();
            if (key.offset != glm::vec3(0.0f)) {
                // Bullet treats a body's origin as its center of mass, so an off-center shape is
                // wrapped in a compound; the body still turns about the node's origin.
                e.compound = std::make_unique<btCompoundShape>(false, 1);
                e.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(key.offset)), e.shape.get());
                shape = e.compound.get();
            }
        }
        const float mass = e.kinematic ? 0.0f : e.mass;
        btVector3 inertia(0, 0, 0);
        if (!e.kinematic) {
            if (shapeCollider) {
                shape->calculateLocalInertia(mass, inertia);
            } else {
                // A solid ball's inertia is 0.4 times mass times radius squared, which for a
                // radius of 0.5 is 0.1 times mass; a mass of 2 gives 0.2 per axis.
                inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a half-unit ball, so that it can still turn
            }
        }
        if (!e.rb) {
            e.rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        } else {
            e.rb->setCollisionShape(shape);
            e.rb->setMassProps(mass, inertia);
        }
        // A mass of 0 makes Bullet flag the body as static, so that flag is cleared along with the
        // old kinematic one before the right one is set. Left static, a kinematic body would not
        // have its motion tracked.
        int flags = e.rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (e.kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e.rb->setLinearVelocity(btVector3(0, 0, 0));
            e.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        e.rb->setCollisionFlags(flags);
        e.rb->updateInertiaTensor();
        // Dynamic bodies at rest may sleep (Bullet skips them); every change made here wakes them.
        // Kinematic ones are moved by their nodes behind Bullet's back, so they never sleep.
        e.rb->forceActivationState(e.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        e.rb->setDeactivationTime(0.0f);
        e.rb->setUserPointer(&e.tag);
        // A body with nothing to touch stays out of every pair.
        const int group = shapeCollider ? GroupOf(layer) : 0;
        const int mask = shapeCollider ? MaskOf(layer) : 0;
        world.addRigidBody(e.rb.get(), group, mask);
        e.inWorld = true;
    }

    void Configure(BodyEntry& e, const RigidBody& body, const glm::vec3& gravity) {
        btRigidBody& rb = *e.rb;
        const BodyConstraints c = body.Constraints();
        const bool gravityOn = body.UseGravity() && !e.kinematic;
        const BodyEntry::Settings settings{c, body.LinearDamping(), body.AngularDamping(), gravityOn ? gravity : glm::vec3(0.0f)};
        // A rebuild forces everything through even when the settings match, because adding a body
        // can set the world's gravity on it, and Bullet stores gravity as a force scaled by mass.
        if (settings == e.settings && !e.fresh) {
            return;
        }
        e.settings = settings;
        Wake(e);
        rb.setLinearFactor(btVector3(HasAny(c, BodyConstraints::FreezePositionX) ? 0 : 1,
                                     HasAny(c, BodyConstraints::FreezePositionY) ? 0 : 1,
                                     HasAny(c, BodyConstraints::FreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3(HasAny(c, BodyConstraints::FreezeRotationX) ? 0 : 1,
                                      HasAny(c, BodyConstraints::FreezeRotationY) ? 0 : 1,
                                      HasAny(c, BodyConstraints::FreezeRotationZ) ? 0 : 1));
        rb.setDamping(body.LinearDamping(), body.AngularDamping());
        rb.setFlags(gravityOn ? 0 : BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    // A kinematic body follows its node at each step. A dynamic body is driven by Bullet, so its
    // node's pose is applied just after a rebuild or when it differs from the one WriteBack left,
    // which means that something else moved the node; the body then jumps there.
    void PlaceBody(BodyEntry& e, RigidBody& body, Node& node, bool fresh) {
        const glm::vec3 position = node.WorldPosition();
        const glm::quat rotation = node.WorldRotation();
        btRigidBody& rb = *e.rb;
        if (e.kinematic) {
            const btTransform pose = Pose(position, rotation);
            rb.setWorldTransform(pose);
            // Bullet derives a kinematic body's velocity from the gap between its interpolation
            // pose and its world pose. Without this, a body first placed at (10, 0, 0) with a step
            // of 0.02 would seem to move at 500 units per second.
            if (fresh) {
                rb.setInterpolationWorldTransform(pose);  // no made-up velocity on the first step
            }
            return;
        }
        if (fresh || position != e.writtenPosition || rotation != e.writtenRotation) {
            Wake(e);
            const btTransform pose = Pose(position, rotation);
            rb.setWorldTransform(pose);
            rb.setInterpolationWorldTransform(pose);
            e.writtenPosition = position;
            e.writtenRotation = rotation;
        }
        if (fresh) {
            // A rebuilt body may hold no useful velocity, as when it was kinematic until now, so
            // ApplyPushes is told to send the component's stored values again.
            body.PendingPushes().velocitySet = true;
            body.PendingPushes().angularSet = true;
        }
    }

    static void Wake(BodyEntry& e) {
        if (!e.kinematic) {
            e.rb->activate(true);
        }
    }

    // Velocity is set before the impulse so that the impulse adds to it: mass 2, velocity 3 and
    // impulse 4 along a free axis give 5. A force acts over the step instead, and Bullet clears it
    // when the step ends.
    void ApplyPushes(BodyEntry& e, RigidBody& body) {
        RigidBody::Pending& p = body.PendingPushes();
        btRigidBody& rb = *e.rb;
        if (!e.kinematic) {
            if (p.velocitySet || p.angularSet || p.force != glm::vec3(0.0f) || p.impulse != glm::vec3(0.0f)) {
                Wake(e);
            }
            if (p.velocitySet) {
                rb.setLinearVelocity(ToBt(body.Velocity()));
            }
            if (p.angularSet) {
                rb.setAngularVelocity(ToBt(body.AngularVelocity()));
            }
            if (p.force != glm::vec3(0.0f)) {
                rb.applyCentralForce(ToBt(p.force));
            }
            if (p.impulse != glm::vec3(0.0f)) {
                rb.applyCentralImpulse(ToBt(p.impulse));
            }
        }
        // Cleared for kinematic bodies too, so that pushes made in that state do not fire later
        // when the body turns dynamic.
        p = {};
    }

    void SyncColliders() {
        std::uint64_t newest = newestCollider;
        for (Collider* c : physics::Colliders().Items()) {
            if (Live(c)) {
                SyncCollider(*c);
            } else if (c && c->Serial() > newestCollider && c->IsAlive()) {
                MakeSwitchedOff(*c);
            }
            newest = std::max(newest, c ? c->Serial() : 0);
        }
        newestCollider = newest;
        // All in, then all out: Bullet's free lists then hold a block for each of them at once.
        for (ColliderEntry* e : switchedOff) {
            RemoveObject(*e);
        }
        switchedOff.clear();
    }

    ColliderEntry& MakeColliderEntry(Collider& c) {
        auto& slot = colliders[c.Serial()];
        if (!slot) {
            slot = std::make_unique<ColliderEntry>();
            slot->collider = &c;
            slot->object = std::make_unique<btCollisionObject>();
        }
        return *slot;
    }

    // A collider made switched off (a pool's) gets its entry and shape now, and goes into the world
    // (out again at the end of the pass), which leaves Bullet's blocks for it on their free lists:
    // its first use then allocates nothing (its shape is made again only if it is scaled differently).
    void MakeSwitchedOff(Collider& c) {
        ColliderEntry& e = MakeColliderEntry(c);
        RigidBody* owner = c.AttachedBody();
        if (e.shape || (owner && &owner->GetNode() == &c.GetNode() && !c.IsTrigger())) {
            return;  // a solid collider on its body's node may be the body's shape, which the body's entry stands for
        }
        AddObject(e, c, KeyOf(c, c.GetNode().WorldScale()), owner ? owner->Serial() : 0);
        switchedOff.push_back(&e);
    }

    void SyncCollider(Collider& c) {
        RigidBody* owner = c.AttachedBody();
        if (owner && &owner->GetNode() == &c.GetNode()) {
            const auto it = bodies.find(owner->Serial());
            if (it != bodies.end() && it->second->shapeColliderSerial == c.Serial()) {
                return;  // the body stands for it; a stand-alone entry left from before leaves the world as stale
            }
        }
        ColliderEntry& e = MakeColliderEntry(c);
        e.stamp = stamp;
        Node& node = c.GetNode();
        const ShapeKey key = KeyOf(c, node.WorldScale());
        const std::uint64_t ownerSerial = owner ? owner->Serial() : 0;
        if (!e.inWorld || key != e.key || c.IsTrigger() != e.tag.trigger || ownerSerial != e.tag.ownerSerial ||
            c.Layer() != e.layer || layersChanged) {
            AddObject(e, c, key, ownerSerial);
            return;
        }
        e.object->setWorldTransform(ColliderPose(node, key));
    }

    void AddObject(ColliderEntry& e, Collider& c, const ShapeKey& key, std::uint64_t ownerSerial) {
        RemoveObject(e);
        if (!e.shape || key != e.key) {
            // The old shape goes first, so that the new one (a resize: a pickup on a narrower
            // block) takes its block back from the free list instead of the heap.
            e.shape.reset();
            e.shape = MakeShape(key);
        }
        e.key = key;
        e.layer = c.Layer();
        e.tag = ObjectTag{.collider = &c, .colliderSerial = c.Serial(), .ownerSerial = ownerSerial, .trigger = c.IsTrigger()};
        btCollisionObject& o = *e.object;
        o.setCollisionShape(e.shape.get());
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (c.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.setActivationState(DISABLE_DEACTIVATION);
        o.setUserPointer(&e.tag);
        o.setWorldTransform(ColliderPose(c.GetNode(), key));
        world.addCollisionObject(&o, GroupOf(e.layer), MaskOf(e.layer));
        e.inWorld = true;
    }

    static btTransform ColliderPose(const Node& node, const ShapeKey& key) {
        const glm::quat rotation = node.WorldRotation();
        // The offset turns with the node: with the node at (5, 0, 0) rotated 90 degrees about y,
        // an offset of (1, 0, 0) puts the shape at (5, 0, -1).
        return Pose(node.WorldPosition() + rotation * key.offset, rotation);
    }

    // What was not synced this step leaves the world. An entry whose component still exists (only
    // switched off, or on an inactive node) is kept for its return, so that pooled objects going
    // in and out of use allocate nothing; a destroyed component's entry goes.
    void DropStale() {
        stale.clear();
        for (const auto& [serial, e] : bodies) {
            if (e->stamp == stamp) {
                continue;
            }
            RemoveBody(*e);
            if (!e->body) {
                stale.push_back(serial);
            }
        }
        std::sort(stale.begin(), stale.end());
        for (const std::uint64_t serial : stale) {
            bodies.erase(serial);
        }
        stale.clear();
        for (const auto& [serial, e] : colliders) {
            if (e->stamp == stamp) {
                continue;
            }
            RemoveObject(*e);
            if (!e->collider) {
                stale.push_back(serial);
            }
        }
        std::sort(stale.begin(), stale.end());
        for (const std::uint64_t serial : stale) {
            colliders.erase(serial);
        }
    }

    // --- 3. Writing dynamic bodies back --------------------------------------------------------

    void WriteBack() {
        for (RigidBody* body : physics::Bodies().Items()) {
            if (!Live(body)) {
                continue;
            }
            const auto it = bodies.find(body->Serial());
            if (it == bodies.end()) {
                continue;
            }
            BodyEntry& e = *it->second;
            const btRigidBody& rb = *e.rb;
            // Kinematic bodies get their velocities stored too, as Bullet worked them out from the
            // node's movement. Their pose is not written back, since the node drives it.
            body->StoreStepResult(ToGlm(rb.getLinearVelocity()), ToGlm(rb.getAngularVelocity()));
            if (e.kinematic) {
                continue;
            }
            Node& node = body->GetNode();
            const btTransform& pose = rb.getWorldTransform();
            node.SetWorldPosition(ToGlm(pose.getOrigin()));
            node.SetWorldRotation(ToGlm(pose.getRotation()));
            // Read back from the node rather than copied from Bullet: going through a parent's
            // transform can round the values, and PlaceBody compares exactly, so a tiny difference
            // would wake the body and reset its pose at each step.
            e.writtenPosition = node.WorldPosition();
            e.writtenRotation = node.WorldRotation();
        }
    }

    // --- 4. Trigger contacts -------------------------------------------------------------------

    void GatherContacts() {
        contacts.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const auto* a = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
            const auto* b = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
            if (!a || !b || !(a->trigger || b->trigger) || !a->collider || !b->collider || !Overlapping(*m)) {
                continue;
            }
            if (a->colliderSerial < b->colliderSerial) {
                contacts.push_back({a->colliderSerial, b->colliderSerial, a->collider, b->collider});
            } else {
                contacts.push_back({b->colliderSerial, a->colliderSerial, b->collider, a->collider});
            }
        }
        std::sort(contacts.begin(), contacts.end());
        contacts.erase(
            std::unique(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) { return x.SamePair(y); }),
            contacts.end());
    }

    static bool Overlapping(const btPersistentManifold& m) {
        for (int p = 0; p < m.getNumContacts(); ++p) {
            // The distance is negative when shapes penetrate: -0.05 counts as contact, while 0.01
            // and -0.00005 do not.
            if (m.getContactPoint(p).getDistance() < -kTouchTolerance) {
                return true;
            }
        }
        return false;
    }

    enum class Kind { Enter, Stay, Exit };

    void DeliverContacts() {
        exits.clear();
        enters.clear();
        stays.clear();
        std::set_difference(lastContacts.begin(), lastContacts.end(), contacts.begin(), contacts.end(),
                            std::back_inserter(exits));
        std::set_difference(contacts.begin(), contacts.end(), lastContacts.begin(), lastContacts.end(),
                            std::back_inserter(enters));
        std::set_intersection(contacts.begin(), contacts.end(), lastContacts.begin(), lastContacts.end(),
                              std::back_inserter(stays));
        std::swap(lastContacts, contacts);
        for (const Contact& c : exits) {
            DeliverPair(Kind::Exit, c);
        }
        for (const Contact& c : enters) {
            DeliverPair(Kind::Enter, c);
        }
        for (const Contact& c : stays) {
            DeliverPair(Kind::Stay, c);
        }
    }

    void DeliverPair(Kind kind, const Contact& c) {
        if (!Live(c.a.Get()) || !Live(c.b.Get())) {
            return;  // switched off or destroyed: its contacts end without an exit
        }
        // The older collider's node hears first. Its callbacks may destroy or disable either side,
        // so both are checked again before the other node is told.
        Deliver(kind, *c.a, c.b);
        if (Live(c.a.Get()) && Live(c.b.Get())) {
            Deliver(kind, *c.b, c.a);
        }
    }

    void Deliver(Kind kind, Collider& self, const Ref<Collider>& other) {
        const Node& node = self.GetNode();
        // A snapshot: callbacks may add or remove components on this node.
        targets.clear();
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            targets.emplace_back(&node.ComponentAt(i));
        }
        for (const Ref<Component>& target : targets) {
            if (!other || !other->IsActiveAndEnabled()) {
                return;
            }
            Component* component = target.Get();
            if (!component || !component->IsActiveAndEnabled()) {
                continue;
            }
            Collider& o = *other;
            switch (kind) {
            case Kind::Enter: App::Guarded(*component, "OnTriggerEnter", [&] { component->OnTriggerEnter(o); }); break;
            case Kind::Stay: App::Guarded(*component, "OnTriggerStay", [&] { component->OnTriggerStay(o); }); break;
            case Kind::Exit: App::Guarded(*component, "OnTriggerExit", [&] { component->OnTriggerExit(o); }); break;
            }
        }
    }
};

// Bullet's memory is set up before the world's first Bullet object.
PhysicsWorld::PhysicsWorld() : _impl((physics::InstallBulletMemory(), std::make_unique<Impl>())) { SetGravity(_gravity); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    _gravity = g;
    // Bullet passes this on to awake bodies; sleeping ones get it at the next step, when Configure
    // sees the changed setting and wakes them.
    _impl->world.setGravity(ToBt(g));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= Collider::kLayerCount || b < 0 || b >= Collider::kLayerCount) {
        throw std::out_of_range("Physics layers must be in [0, 32)");
    }
    // The table stays symmetric: turning off layers 1 and 3 clears bit 3 in mask 1 and bit 1 in
    // mask 3.
    auto set = [&](int from, int to) {
        std::uint32_t& mask = _impl->layerMasks[static_cast<std::size_t>(from)];
        mask = collide ? (mask | (1u << to)) : (mask & ~(1u << to));
    };
    set(a, b);
    set(b, a);
    // Objects already in the world hold copies of the old masks, so the change takes effect at the
    // next FixedStep that runs, which adds them again.
    _impl->layersChanged = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= Collider::kLayerCount || b < 0 || b >= Collider::kLayerCount) {
        throw std::out_of_range("Physics layers must be in [0, 32)");
    }
    return (_impl->layerMasks[static_cast<std::size_t>(a)] & (1u << b)) != 0;
}

std::size_t PhysicsWorld::BodyCount() const { return _impl->bodies.size(); }

std::size_t PhysicsWorld::ObjectCount() const { return static_cast<std::size_t>(_impl->world.getNumCollisionObjects()); }

std::size_t PhysicsWorld::TriggerContactCount() const { return _impl->lastContacts.size(); }

void PhysicsWorld::FixedStep(App& /*app*/, float dt) {
    Impl& w = *_impl;
    // A step of no length reads and delivers nothing, so pushes stay pending for the next real
    // step.
    if (dt <= 0.0f) {
        return;
    }
    // Packing shifts the remaining items, so it happens here, before the loops over the registries
    // begin.
    physics::Bodies().Compact();
    physics::Colliders().Compact();
    ++w.stamp;
    w.SyncBodies(_gravity);
    w.SyncColliders();
    w.DropStale();
    w.layersChanged = false;
    // With 0 substeps Bullet takes one step of exactly dt, instead of splitting the time into
    // fixed steps of its own.
    w.world.stepSimulation(dt, 0);
    w.WriteBack();
    // Bullet finds contacts before it moves the bodies, so they describe the poses at the start of
    // the step, while callbacks see nodes at their new poses.
    w.GatherContacts();
    w.DeliverContacts();
}

// Empties the world and the contact lists without sending exit callbacks.
void PhysicsWorld::Shutdown(App& /*app*/) { _impl->Clear(); }

}  // namespace engine
