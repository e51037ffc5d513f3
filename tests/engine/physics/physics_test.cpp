// Physics: trigger contacts (order, both sides, tags, moving volumes, objects that go away), body
// kinds and flags, explosion impulses, solid contacts and determinism, stepped through a headless App.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::BodyConstraints;
using engine::BoxColliderDef;
using engine::Collider;
using engine::Node;
using engine::RigidBody;
using engine::RigidBodyDef;
using engine::SphereColliderDef;

// Test components report what they hear through this pointer, which leads to the running fixture's
// list; it is null outside a fixture's life, so they work only within a PhysicsTest. A test builds
// nodes with Make, runs whole frames with Step until the wanted number of fixed steps is done,
// then compares Take() with the expected lines or reads positions and velocities. Changes to nodes
// and colliders show in the contacts after the next step, not at once. The numbers in the tests
// rest on a fixed step of 1/50 s, so 25 steps are half a second.
std::vector<std::string>* g_events = nullptr;

// Writes "<own node> <kind> <other node>/<other tag>" for every contact it hears of.
class Recorder final : public engine::Component {
public:
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* kind, const Collider& other) {
        // Names and tags are copied into text during the callback, so an entry stays readable
        // after the other node is destroyed.
        g_events->push_back(fmt::format("{} {} {}/{}", GetNode().Name(), kind, other.GetNode().Name(), other.Tag()));
    }
};

// Counts fixed steps so that tests can step the world exactly.
class StepCounter final : public engine::Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

class PhysicsTest : public ::testing::Test {
protected:
    // Members are built in the order written, so the App exists before the world is added to it
    // and before Make puts the Clock node into the active scene.
    engine::App app{engine::AppOptions{.headless = true}};
    engine::PhysicsWorld& world = app.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
    StepCounter& counter = Make("Clock", {0, 0, 0}).AddComponent<StepCounter>();
    std::vector<std::string> events;

    PhysicsTest() { g_events = &events; }
    // The list is destroyed before the App, being declared later; clearing the pointer here keeps
    // it from outliving the list.
    ~PhysicsTest() override { g_events = nullptr; }

    // The position is set before the caller adds any component, so bodies and colliders start
    // where the test wants them.
    static Node& Make(const std::string& name, const glm::vec3& at, const std::string& tag = "Untagged") {
        Node& n = engine::Scenes::Active().CreateNode(name);
        n.SetLocalPosition(at);
        n.SetTag(tag);
        return n;
    }
    // Runs frames until `n` more fixed steps have run (physics steps right after FixedUpdate).
    void Step(int n = 1) {
        // A frame of 1/60 s is shorter than a step of 1/50 s, so some frames run no step at all.
        // Counting frames would not give an exact number of steps; counting FixedUpdate calls
        // does. The Clock node has to stay alive, or this loop would have nothing to wait for.
        const int target = counter.steps + n;
        while (counter.steps < target) {
            app.Frame();
        }
    }
    // Empties the list as it returns it, so each check sees only what was recorded since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, TriggerEnterStayExitReachBothSidesInOrderWithTags) {
    Node& gate = Make("Gate", {0, 0, 0}, "Finish");
    // The box reaches 0.5 from its centre and the runner's sphere 0.5 from its own, so along x
    // they overlap while the distance is below 1: not at 3, yes at 0.5, and no longer at exactly
    // 1.
    gate.AddComponent<Collider>(BoxColliderDef{.size = {1, 1, 1}, .trigger = true});
    gate.AddComponent<Recorder>();
    Node& runner = Make("Runner", {-3, 0, 0}, "Player");
    runner.AddComponent<RigidBody>(RigidBodyDef{.kinematic = true});
    runner.AddComponent<Collider>(SphereColliderDef{.radius = 0.5f});
    runner.AddComponent<Recorder>();

    Step();
    EXPECT_TRUE(Take().empty());
    runner.SetLocalPosition({-0.5f, 0, 0});  // overlapping now
    Step();
    EXPECT_EQ(Take(), (Events{"Gate enter Runner/Player", "Runner enter Gate/Finish"})) << "the older collider hears first";
    // Stay is reported once per side in each step after the enter, so two steps give four lines.
    // The step that reports the enter adds no stay of its own.
    Step(2);
    EXPECT_EQ(Take(), (Events{"Gate stay Runner/Player", "Runner stay Gate/Finish", "Gate stay Runner/Player",
                              "Runner stay Gate/Finish"}));
    runner.SetLocalPosition({-1.0f, 0, 0});  // faces touch: not a contact
    Step();
    EXPECT_EQ(Take(), (Events{"Gate exit Runner/Player", "Runner exit Gate/Finish"}));
    EXPECT_EQ(world.TriggerContactCount(), 0u);
}

TEST_F(PhysicsTest, ATriggerMovedByItsNodeBetweenStepsIsSeenAtTheNextStep) {
    Node& body = Make("Body", {5, 0, 0});
    body.AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    body.AddComponent<Collider>(BoxColliderDef{});
    body.AddComponent<Recorder>();
    Node& parent = Make("Rig", {0, 0, 0});
    Node& sensor = parent.AddChild("Sensor");
    // The sensor has neither a body nor a Recorder, so the lines come from Body alone. Placed at
    // (5, 0.5, 0), its centre lies on the top face of the unit box at (5, 0, 0), well inside
    // contact range.
    sensor.AddComponent<Collider>(SphereColliderDef{.radius = 0.4f, .trigger = true});
    Step();
    parent.SetLocalPosition({5, 0.5f, 0});  // the parent moves: the child's world pose follows
    EXPECT_TRUE(Take().empty()) << "nothing until the next step";
    Step();
    EXPECT_EQ(Take(), (Events{"Body enter Sensor/Untagged"}));
    parent.SetLocalPosition({0, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Events{"Body exit Sensor/Untagged"}));
}

TEST_F(PhysicsTest, VolumesWithoutABodyAndPartsOfOneBodyNeverReport) {
    // A and B overlap, but a contact needs a RigidBody on at least one side and neither has one. B
    // carries a Recorder and would hear of it.
    Make("A", {0, 0, 0}).AddComponent<Collider>(BoxColliderDef{.trigger = true});
    Node& b = Make("B", {0.2f, 0, 0});
    b.AddComponent<Collider>(BoxColliderDef{});
    b.AddComponent<Recorder>();
    Node& hero = Make("Hero", {10, 0, 0});
    hero.AddComponent<RigidBody>(RigidBodyDef{.kinematic = true});
    hero.AddComponent<Collider>(BoxColliderDef{});
    hero.AddComponent<Recorder>();
    Node& feet = hero.AddChild("Feet");
    // Feet has no RigidBody of its own and counts as part of its parent's, so its trigger overlaps
    // the hero's box without a contact. The hero stands 10 away to keep the two set-ups apart.
    feet.AddComponent<Collider>(BoxColliderDef{.size = {0.5f, 0.5f, 0.5f}, .trigger = true});
    feet.AddComponent<Recorder>();
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsTest, GoneOrDisabledCollidersGetNoCallbacks) {
    Node& zone = Make("Zone", {0, 0, 0});
    Collider& zoneCollider = zone.AddComponent<Collider>(BoxColliderDef{.size = {4, 4, 4}, .trigger = true});
    zone.AddComponent<Recorder>();
    Node& a = Make("A", {0, 0, 0});
    a.AddComponent<RigidBody>(RigidBodyDef{.kinematic = true});
    a.AddComponent<Collider>(BoxColliderDef{});
    a.AddComponent<Recorder>();
    Step();
    EXPECT_EQ(Take(), (Events{"Zone enter A/Untagged", "A enter Zone/Untagged"}));

    // Both sides are dropped silently, A included, though A itself was not touched. Code that
    // pairs enter with exit cannot count on the exit here.
    zoneCollider.SetEnabled(false);
    Step();
    EXPECT_TRUE(Take().empty()) << "a switched-off collider ends its contacts without an exit";
    zoneCollider.SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Events{"Zone enter A/Untagged", "A enter Zone/Untagged"})) << "and enters again when back";

    engine::Destroy(a);  // gone at once through every handle, freed at the end of the frame
    Step(2);
    EXPECT_TRUE(Take().empty());
    // The zone has a collider but no body, so destroying A leaves none. The zone hears no exit for
    // it either.
    EXPECT_EQ(world.BodyCount(), 0u);
}

// A component that destroys what it touches: the other side must not hear of a contact with it.
class Eraser final : public engine::Component {
public:
    void OnTriggerEnter(Collider& other) override {
        // The name is noted before the node is destroyed, while the other side is still whole.
        g_events->push_back("erase " + other.GetNode().Name());
        engine::Destroy(other.GetNode());
    }
};

TEST_F(PhysicsTest, ACallbackThatDestroysTheOtherSideStopsItsDelivery) {
    // The hole must be made before the coin, as the older collider hears first. It destroys the
    // coin before the coin's turn, so the coin's Recorder writes nothing, and the two later steps
    // bring no stay or exit.
    Node& hole = Make("Hole", {0, 0, 0});
    hole.AddComponent<Collider>(BoxColliderDef{.size = {2, 2, 2}, .trigger = true});
    hole.AddComponent<Eraser>();
    Node& coin = Make("Coin", {0, 0, 0});
    coin.AddComponent<RigidBody>(RigidBodyDef{.kinematic = true});
    coin.AddComponent<Collider>(SphereColliderDef{});
    coin.AddComponent<Recorder>();
    Step(3);
    EXPECT_EQ(Take(), (Events{"erase Coin"}));
    EXPECT_EQ(world.ObjectCount(), 1u) << "only the hole is left in the world";
}

struct BodyCase {
    const char* name;
    RigidBodyDef def;
    bool falls;
};

TEST_F(PhysicsTest, GravityMovesOnlyDynamicBodiesThatUseIt) {
    const BodyCase cases[] = {
        {"dynamic", RigidBodyDef{}, true},
        {"no gravity", RigidBodyDef{.useGravity = false}, false},
        {"kinematic", RigidBodyDef{.kinematic = true}, false},
        {"frozen y", RigidBodyDef{.constraints = BodyConstraints::FreezePositionY}, false},
    };
    std::vector<Node*> nodes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Three units apart, the boxes cannot touch, so each result depends on the body's own
        // settings.
        Node& n = Make(cases[i].name, {static_cast<float>(i) * 3.0f, 10, 0});
        n.AddComponent<RigidBody>(cases[i].def);
        n.AddComponent<Collider>(BoxColliderDef{});
        nodes.push_back(&n);
    }
    Step(25);  // half a second
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float y = nodes[i]->WorldPosition().y;
        if (cases[i].falls) {
            // Half a second of free fall is 0.5 * 9.81 * 0.25 = 1.23, so y ends near 8.77. The
            // tolerance of 0.1 allows for moving in steps, which differs a little from the exact
            // curve. The speed by then is about 9.81 * 0.5 = 4.9.
            EXPECT_NEAR(y, 10.0f - 0.5f * 9.81f * 0.25f, 0.1f) << cases[i].name;
            EXPECT_LT(nodes[i]->GetComponent<RigidBody>()->Velocity().y, -4.5f) << cases[i].name;
        } else {
            // Compared almost exactly, since a body that does not fall must not drift either.
            EXPECT_FLOAT_EQ(y, 10.0f) << cases[i].name;
        }
    }
}

TEST_F(PhysicsTest, FrozenAxesIgnoreImpulsesAndVelocity) {
    Node& n = Make("Puck", {0, 0, 0});
    auto& body = n.AddComponent<RigidBody>(RigidBodyDef{
        .useGravity = false, .constraints = BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotation});
    n.AddComponent<Collider>(BoxColliderDef{});
    // The x part gives a speed of 2, so 50 steps, one second, carry the puck to x = 2. The y part
    // of 5 has to be discarded and not kept for later.
    body.AddImpulse({2, 5, 0});
    body.SetAngularVelocity({0, 3, 0});
    Step(50);
    EXPECT_NEAR(n.WorldPosition().x, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(n.WorldPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(body.Velocity().y, 0.0f);
    EXPECT_NEAR(glm::length(body.AngularVelocity()), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::angle(n.WorldRotation()), 0.0f, 1e-5f);

    body.SetConstraints(BodyConstraints::None);  // lifting the freeze lets it fall from there
    body.SetUseGravity(true);
    // In 0.2 s it falls about 0.5 * 9.81 * 0.04 = 0.2. Had the upward impulse been stored while y
    // was frozen, it would rise instead.
    Step(10);
    EXPECT_LT(n.WorldPosition().y, -0.1f);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirNodesAndPushDynamicOnes) {
    Node& pusher = Make("Pusher", {-2, 0, 0});
    auto& kinematic = pusher.AddComponent<RigidBody>(RigidBodyDef{.kinematic = true});
    pusher.AddComponent<Collider>(BoxColliderDef{});
    kinematic.AddImpulse({100, 0, 0});
    Node& box = Make("Box", {0, 0, 0});
    box.AddComponent<RigidBody>(RigidBodyDef{.useGravity = false});
    box.AddComponent<Collider>(BoxColliderDef{});
    Step();
    EXPECT_FLOAT_EQ(pusher.WorldPosition().x, -2.0f) << "impulses do not move a kinematic body";
    for (int i = 0; i < 50; ++i) {
        // The node is moved a little before each step, so the world meets the pusher at every
        // position on the way. Fifty moves of 0.05 add up to 2.5 and take it from -2 to 0.5.
        pusher.Translate({0.05f, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher.WorldPosition().x, 0.5f, 1e-4f);
    // With half a unit on each side, the box has to be about 1 ahead of the pusher at 0.5, that is
    // near 1.5; 1.4 leaves room for a slight overlap.
    EXPECT_GT(box.WorldPosition().x, 1.4f) << "pushed out of the way";

    kinematic.SetKinematic(false);  // becomes dynamic: gravity takes it
    Step(10);
    EXPECT_LT(pusher.WorldPosition().y, -0.1f);
}

TEST_F(PhysicsTest, ExplosionThrowsBodiesAwayAndUpWithinItsRadius) {
    struct Case {
        glm::vec3 at;
        bool kinematic;
    };
    // In order: level with the centre along x, diagonal from it, beyond the radius of 5, and
    // within it but kinematic.
    const Case cases[] = {{{2, 0, 0}, false}, {{-1, 0, 1}, false}, {{20, 0, 0}, false}, {{0, 0, 2}, true}};
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases) {
        Node& n = Make("Crate", c.at);
        bodies.push_back(&n.AddComponent<RigidBody>(RigidBodyDef{.useGravity = false, .kinematic = c.kinematic}));
        n.AddComponent<Collider>(BoxColliderDef{.size = {0.5f, 0.5f, 0.5f}});
    }
    const engine::Explosion blast{.strength = 10, .center = {0, 0, 0}, .radius = 5, .upwardLift = 1};
    // Gravity is off and the crates do not touch, so the velocities after the step come from the
    // blast alone.
    for (RigidBody* b : bodies) b->AddExplosion(blast);
    Step();
    const glm::vec3 near = bodies[0]->Velocity();
    EXPECT_GT(near.x, 0.0f);
    EXPECT_GT(near.y, 0.0f) << "the upward lift throws level bodies up";
    EXPECT_NEAR(near.z, 0.0f, 1e-5f);
    // Strength falls off with distance: 10 * (1 - 2/5) = 6 along (2, 1, 0) normalised.
    EXPECT_NEAR(glm::length(near), 6.0f, 1e-3f);
    // The lift of 1 acts as if the blast came from one unit lower: from (0, -1, 0) to (2, 0, 0) is
    // (2, 1, 0), hence y / x = 0.5. The falloff above still uses the plain distance of 2.
    EXPECT_NEAR(near.y / near.x, 0.5f, 1e-3f);
    const glm::vec3 other = bodies[1]->Velocity();
    EXPECT_LT(other.x, 0.0f);
    EXPECT_GT(other.z, 0.0f);
    EXPECT_EQ(bodies[2]->Velocity(), glm::vec3(0.0f)) << "out of reach";
    EXPECT_EQ(bodies[3]->GetNode().WorldPosition(), glm::vec3(0, 0, 2)) << "kinematic";
}

TEST_F(PhysicsTest, BodiesRestOnSolidCollidersAndRunTheSameEveryTime) {
    auto run = [this](int tag) {
        Node& floor = Make(fmt::format("Floor{}", tag), {100.0f * tag, 0, 0});
        // Without a RigidBody the floor stays put and still holds up the bodies that land on it.
        floor.AddComponent<Collider>(BoxColliderDef{.size = {10, 1, 10}});
        Node& ball = Make("Ball", {100.0f * tag + 0.3f, 3, 0});
        ball.AddComponent<RigidBody>();
        ball.AddComponent<Collider>(SphereColliderDef{.radius = 0.5f});
        Node& cube = Make("Cube", {100.0f * tag - 1.0f, 2, 0.2f});
        cube.AddComponent<RigidBody>();
        cube.AddComponent<Collider>(BoxColliderDef{});
        return std::pair{&ball, &cube};
    };
    const auto [ball, cube] = run(0);
    Step(150);
    // The floor's top at 0.5 plus the ball's radius of 0.5 gives 1, and the cube's half height
    // gives the same.
    EXPECT_NEAR(ball->WorldPosition().y, 1.0f, 0.05f) << "resting on the floor's top face at y = 0.5";
    EXPECT_NEAR(cube->WorldPosition().y, 1.0f, 0.05f);
    const glm::vec3 first = cube->WorldPosition() - glm::vec3(0, 0, 0);
    for (std::size_t i = 0; i < engine::Scenes::Active().RootCount(); ++i) {
        // Clock is spared because the fixture's counter refers to its component and Step relies on
        // it.
        if (engine::Scenes::Active().Root(i).Name() != "Clock") engine::Destroy(engine::Scenes::Active().Root(i));
    }
    // Destroyed nodes are freed at the end of a frame, so one is run to clear the first set-up
    // before the second is built in the same place.
    app.Frame();
    const auto [ball2, cube2] = run(0);
    Step(150);
    // An exact comparison on purpose: a tolerance would hide small differences between runs. It
    // covers the whole position, including any sideways slide of the cube.
    EXPECT_EQ(cube2->WorldPosition(), first) << "the same set-up gives the same result";
    (void)ball2;
}

TEST_F(PhysicsTest, ABodyAtRestWakesForEveryChange) {
    Make("Floor", {0, 0, 0}).AddComponent<Collider>(BoxColliderDef{.size = {10, 1, 10}});
    // Starts already resting, its lower face at 0.5 on the floor's top, so no landing has to
    // settle first.
    Node& box = Make("Box", {0, 1, 0});
    auto& body = box.AddComponent<RigidBody>();
    box.AddComponent<Collider>(BoxColliderDef{});
    Step(200);  // four seconds at rest: long enough to fall asleep
    ASSERT_NEAR(box.WorldPosition().y, 1.0f, 0.02f);

    // A speed of 5 for 0.1 s lifts it by about 0.5 - 0.05 = 0.45, to near 1.45. The 200 steps that
    // follow bring it back down and to rest, so the next change again meets a body at rest.
    body.AddImpulse({0, 5, 0});
    Step(5);
    EXPECT_GT(box.WorldPosition().y, 1.3f) << "an impulse";
    Step(200);
    // At x = 3 it is still above the floor, which reaches to 5. It falls about 0.2 in ten steps,
    // to near 3.8, and later settles there for the last check.
    box.SetLocalPosition({3, 4, 0});
    Step(10);
    EXPECT_LT(box.WorldPosition().y, 3.9f) << "moved by hand, it falls from there";
    EXPECT_NEAR(box.WorldPosition().x, 3.0f, 1e-3f);
    Step(200);
    body.SetConstraints(BodyConstraints::FreezePositionY);
    // Ten steps at speed 1 cover 0.2, from x = 3 to about 3.2; 3.1 leaves some slack.
    body.SetVelocity({1, 0, 0});
    Step(10);
    EXPECT_GT(box.WorldPosition().x, 3.1f) << "a velocity";
}

TEST_F(PhysicsTest, MisuseIsRefused) {
    Node& n = Make("N", {0, 0, 0});
    EXPECT_THROW(n.AddComponent<RigidBody>(RigidBodyDef{.mass = 0}), std::invalid_argument);
    // Layer numbers are checked at both ends: 32 is too high here, and -1 is too low in the call
    // below.
    EXPECT_THROW(n.AddComponent<Collider>(BoxColliderDef{.layer = 32}), std::out_of_range);
    EXPECT_THROW(world.SetLayersCollide(0, -1, false), std::out_of_range);
}

}  // namespace
