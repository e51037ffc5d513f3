// The scripted jump: its timing in physics steps, the landing snap, a restart and the apex search.
#include "stackjump_rig.h"

#include "engine/anim/animation_curve.h"
#include "engine/core/time.h"
#include "game/games/stackjump/jump_logic.h"

#include <gtest/gtest.h>

namespace {

using StackJump::JumpLogic;

engine::AnimationCurve Arc() {
    return engine::AnimationCurve(
        {{0.0f, 0.0f, 3.0f, 3.0f}, {0.4f, 1.0f, 0.0f, 0.0f}, {0.6f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -3.0f, -3.0f}});
}

class JumpLogicTest : public stackjump_testing::TowerRig {
protected:
    JumpLogic& Jumper(engine::AnimationCurve curve = Arc()) {
        Build();
        JumpLogic& jump = player->AddComponent<JumpLogic>(std::move(curve), *controller);
        app->Frame();
        return jump;
    }
};

// With the embedded tuning a jump lasts 0.6 s (30 steps of 0.02 s, summed in floats as the jump
// sums them) and rises 1.6 where the curve reaches 1.
TEST_F(JumpLogicTest, CompletesOnTheFirstStepPastTheJumpTimeWithoutMovingOnThatStep) {
    JumpLogic& jump = Jumper();
    EXPECT_FLOAT_EQ(jump.JumpTimeInSeconds(), 0.6f);
    EXPECT_FLOAT_EQ(jump.Height(), 1.6f);
    int steps = 0;
    int fallingAt = -1;
    int completedAt = -1;
    jump.Jump([&] { fallingAt = steps; }, [&] { completedAt = steps; });
    int expected = 0;  // the first step whose summed time passes 0.6
    for (float elapsed = 0.0f; elapsed <= 0.6f; elapsed += engine::Time::FixedDeltaTime()) {
        ++expected;
    }
    float lastY = player->LocalPosition().y;
    while (completedAt < 0 && steps < 100) {
        lastY = player->LocalPosition().y;
        ++steps;
        jump.FixedUpdate();  // one physics step, as the frame loop makes it
    }
    EXPECT_EQ(completedAt, expected);
    EXPECT_EQ(player->LocalPosition().y, lastY) << "the completing step does not move the character";
    EXPECT_GT(fallingAt, 0);
    EXPECT_NEAR(static_cast<float>(fallingAt) * 0.02f / 0.6f, jump.ZeroDerivativePoint(), 0.034f);
    EXPECT_FALSE(jump.IsJumping());
}

TEST_F(JumpLogicTest, ALandingSnapsOnlyWithinATenthAboveAWholeNumber) {
    JumpLogic& jump = Jumper();
    const struct {
        float y;
        float after;
    } cases[] = {{2.08f, 2.0f}, {2.15f, 2.15f}, {2.95f, 2.95f}, {3.0f, 3.0f}, {0.05f, 0.0f}};
    for (const auto& c : cases) {
        player->SetLocalPosition({0.0f, c.y, 0.0f});
        jump.Jump({}, {});
        jump.Reset();
        EXPECT_FLOAT_EQ(player->LocalPosition().y, c.after) << "landing at " << c.y;
        EXPECT_FALSE(jump.IsJumping());
    }
}

TEST_F(JumpLogicTest, ARestartedJumpRisesFromWhereItIsAndNeverCallsTheOldCallbacks) {
    JumpLogic& jump = Jumper();
    int oldCalls = 0;
    int newCompleted = 0;
    jump.Jump([&] { ++oldCalls; }, [&] { ++oldCalls; });
    for (int i = 0; i < 8; ++i) {
        jump.FixedUpdate();
    }
    const float from = player->LocalPosition().y;
    ASSERT_GT(from, 0.5f);
    jump.Jump({}, [&] { ++newCompleted; });
    EXPECT_FLOAT_EQ(player->LocalPosition().y, from) << "the new jump starts at the current height";
    for (int i = 0; i < 60; ++i) {
        jump.FixedUpdate();
    }
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCompleted, 1);
    EXPECT_NEAR(player->LocalPosition().y, from, 1e-5f) << "an arc ending at 0 comes back to its start";
}

TEST_F(JumpLogicTest, TheApexIsTheStartOfAFlatTopAndACurveThatNeverLevelsKeepsThePreviousValue) {
    JumpLogic& jump = Jumper();
    // In floats the rise rounds to exactly 1 a little before the key.
    EXPECT_NEAR(jump.ZeroDerivativePoint(), 0.4f, 0.01f);
    JumpLogic& steady = player->AddComponent<JumpLogic>(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f), *controller);
    EXPECT_FLOAT_EQ(steady.ZeroDerivativePoint(), 0.5f) << "the value it was built with";
}

}  // namespace
