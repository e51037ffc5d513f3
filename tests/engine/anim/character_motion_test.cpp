// Procedural character motions: what each motion does to the parts, easing between motions, and a
// rig driven by its state machine through a headless App.
#include "engine/anim/character_motion.h"
#include "engine/anim/state_graph.h"
#include "engine/anim/state_machine.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <glm/gtx/euler_angles.hpp>

#include <memory>

namespace {

using engine::CharacterMotionDef;
using engine::Motion;
using engine::PoseAt;

// The poses are read straight from PoseAt, with no App, node or rig, so a failure here lies in the
// motion formulas and not in the state machine or the easing. Angles are in degrees: the death
// pose ends at -90 about x.
TEST(CharacterPose, EachMotionMovesThePartsItShould) {
    const CharacterMotionDef d;
    float highest = -1;
    float lowest = 1;
    // One whole idle period in 0.01 s steps passes close to the top and the bottom of the bob. A
    // step may miss the exact peak, which the 1e-3 tolerance allows for.
    for (float t = 0; t < d.idlePeriod; t += 0.01f) {
        const float y = PoseAt(Motion::Idle, t, d).body.offset.y;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
    }
    EXPECT_NEAR(highest, d.idleBob, 1e-3f);
    EXPECT_NEAR(lowest, -d.idleBob, 1e-3f);

    // A quarter of the period is where a sine that starts at zero peaks, so the legs are expected
    // at the full swing angle, with opposite signs.
    const auto stride = PoseAt(Motion::Run, d.runPeriod / 4, d);
    EXPECT_NEAR(stride.legLeft.euler.x, d.swing, 1e-3f);
    EXPECT_NEAR(stride.legRight.euler.x, -d.swing, 1e-3f) << "legs swing against each other";
    EXPECT_LT(stride.armLeft.euler.x, 0.0f) << "and arms against the legs";
    EXPECT_FLOAT_EQ(stride.body.euler.x, d.lean);

    EXPECT_GT(PoseAt(Motion::Jump, 0, d).body.scale.y, 1.1f) << "take-off stretches";
    EXPECT_LT(PoseAt(Motion::Land, 0, d).body.scale.y, 0.8f) << "landing squashes";
    EXPECT_NEAR(PoseAt(Motion::Land, 1, d).body.scale.y, 1.0f, 1e-3f) << "and settles";
    EXPECT_LT(PoseAt(Motion::Hit, 0, d).body.euler.x, -15.0f);
    EXPECT_GT(PoseAt(Motion::Fall, 0.3f, d).armLeft.euler.z, 130.0f) << "arms up while falling";
    EXPECT_FLOAT_EQ(PoseAt(Motion::Death, d.deathTime, d).body.euler.x, -90.0f);
    EXPECT_FLOAT_EQ(PoseAt(Motion::Death, 10, d).body.euler.x, -90.0f) << "and stays down";
    EXPECT_EQ(PoseAt(Motion::Rest, 3, d).body.scale, glm::vec3(1.0f));
}

TEST(CharacterMotion, TheMachinesStateDrivesTheRigAndEasesBackToRest) {
    engine::App app{engine::AppOptions{.headless = true}};
    auto g = std::make_shared<engine::StateGraph>();
    g->AddState({.name = "Idle", .length = 1.6f});
    g->AddState({.name = "Death", .length = 1.0f, .loop = false});
    g->AddState({.name = "Pose"});  // no motion mapped
    engine::Node& look = engine::Scenes::Active().CreateNode("Look");
    auto& machine = look.AddComponent<engine::StateMachine>(g);
    engine::Node& body = look.AddChild("Body");
    // A rest position other than zero shows that the bob is added to it: a motion that overwrote
    // the position would leave the body near 0 instead of above 0.52.
    body.SetLocalPosition({0, 0.5f, 0});
    engine::Node& head = body.AddChild("Head");
    head.SetLocalPosition({0, 0.6f, 0});
    auto& motion = look.AddComponent<engine::CharacterMotion>(engine::CharacterRig{.body = &body, .head = &head});

    // At 1/60 s a frame, 24 frames are 0.4 s, a quarter of the 1.6 s state.
    app.RunFrames(24);  // a quarter breath: at the top of the bob
    EXPECT_EQ(motion.Current(), Motion::Idle);
    EXPECT_GT(body.LocalPosition().y, 0.5f + 0.02f);
    EXPECT_NEAR(head.LocalPosition().y, 0.6f, 1e-5f) << "the head keeps its own rest position";

    machine.Play(engine::NameId::Of("Death"));
    app.RunFrames(60);
    EXPECT_EQ(motion.Current(), Motion::Death);
    // A turn of -90 degrees about x takes the up vector (0, 1, 0) to (0, 0, -1), so z near -1
    // means the body has fallen backwards.
    const glm::vec3 up = body.LocalRotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.z, -1.0f, 1e-2f) << "lying on its back";

    machine.Play(engine::NameId::Of("Pose"));
    // One frame after the switch the body must still be turned. The angle is in radians, so 0.1 is
    // about 6 degrees, and a snap to rest would read 0 here.
    app.Frame();
    EXPECT_GT(std::abs(glm::angle(body.LocalRotation())), 0.1f) << "eases, does not jump";
    app.RunFrames(60);
    EXPECT_NEAR(glm::angle(body.LocalRotation()), 0.0f, 1e-3f);
    EXPECT_NEAR(body.LocalPosition().y, 0.5f, 1e-4f);
}

}  // namespace
