// The runner: lives and the death reported once, the shield (its time, its blinking, hazards it
// destroys), invincibility after a hit, lane changes, and the speed factor across a revive.
#include "tests/game/games/run/run_rig.h"

#include "engine/core/time.h"

#include <gtest/gtest.h>

namespace {

using namespace run_test;

// Feeds the runner hazards, pickups, taps and direct calls through one rig, runs frames to let
// time pass, then reads the controllers back along with counters fed by their events. The rig is a
// member, so each test starts with a new runner. Time is counted in frames, sixty to the second,
// and one frame has already passed when a test body begins.
class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() { rig.app.RunFrames(1); }
    // Steps past the invincibility that follows a hit.
    void WaitOutInvincibility() { rig.app.RunFrames(70); }
    RunRig rig;
};

TEST_F(RunnerTest, TheLastLifeKillsOnceAndLaterHazardsChangeNothing) {
    std::vector<int> counts;
    engine::Subscription onCount = rig.life->OnHpCountChangeEvent.Add([&](int n) { counts.push_back(n); });
    int deadEvents = 0;
    engine::Subscription onDead = rig.life->OnPlayerDeadEvent.Add([&] { ++deadEvents; });
    for (int i = 0; i < 3; ++i) {
        rig.Hazard();
        // A hazard met while invincible costs no life, so each of the three hits needs this wait.
        // Its 70 frames are about 1.17 seconds, just past the second of protection.
        WaitOutInvincibility();
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(rig.lives.Text(), "x0");
    EXPECT_EQ(deadEvents, 1);
    EXPECT_EQ(rig.deaths, 1) << "without an animator the death is reported at once";
    EXPECT_TRUE(rig.player->IsDead());
    rig.Hazard();
    rig.Hazard();
    rig.app.RunFrames(5);
    EXPECT_EQ(rig.life->HpCount(), 0) << "the dead take no more damage";
    EXPECT_EQ(deadEvents, 1);
    EXPECT_EQ(rig.deaths, 1) << "one death, one end of game";

    rig.player->Revive();
    EXPECT_EQ(rig.life->HpCount(), 3);
    EXPECT_TRUE(rig.life->Invincibility());
    // The revive protects the runner as a hit does. Without this wait the first of the three
    // hazards would cost nothing, one life would be left and the second death would not come.
    WaitOutInvincibility();
    for (int i = 0; i < 3; ++i) {
        rig.Hazard();
        WaitOutInvincibility();
    }
    EXPECT_EQ(rig.deaths, 2) << "a revived runner can die again";
}

TEST_F(RunnerTest, AHitLeavesTheRunnerInvincibleForASecond) {
    rig.Hazard();
    EXPECT_EQ(rig.life->HpCount(), 2);
    EXPECT_TRUE(rig.life->Invincibility()) << "at once, within the hit";
    rig.Hazard();
    EXPECT_EQ(rig.life->HpCount(), 2) << "a second hazard in the same step is destroyed";
    WaitOutInvincibility();
    EXPECT_FALSE(rig.life->Invincibility());
}

TEST_F(RunnerTest, TheShieldDestroysHazardsUntilItsLastMomentAndIsResetNotExtended) {
    int killed = 0;
    engine::Subscription onKilled = rig.life->OnEnemyKilledEvent.Add([&] { ++killed; });
    rig.Meet<ShieldPickup>();
    EXPECT_FLOAT_EQ(rig.life->ShieldCounter(), 5.0f) << "the row's PowerupDurationInSeconds";
    rig.life->SetShieldCounter(3.0f);
    rig.Meet<ShieldPickup>();
    EXPECT_FLOAT_EQ(rig.life->ShieldCounter(), 5.0f) << "reset, not 8";
    // A tenth of a second falls in the hidden half of the blink, yet the hazard must still be
    // destroyed: protection follows the counter, not what is drawn.
    rig.life->SetShieldCounter(0.1f);
    rig.Hazard();
    EXPECT_EQ(rig.life->HpCount(), 3);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(rig.score->ScoreCount(), 1) << "a destroyed hazard scores";
}

TEST(ShieldBlinkTest, SolidAboveTwoSecondsThenOnInTheSecondHalfOfEachHalfSecond) {
    struct Case {
        float left;
        bool shown;
    };
    // What counts is the remainder of the time left over half a second: 1.8 leaves 0.3 and shows,
    // 1.6 leaves 0.1 and hides. 2.01 leaves 0.01 but still shows, because the shield is solid
    // above two seconds.
    const Case cases[] = {{4.0f, true}, {2.01f, true}, {1.8f, true},  {1.6f, false},
                          {0.3f, true}, {0.2f, false}, {0.0f, false}, {-1.0f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterLifeController::ShieldShown(c.left), c.shown) << c.left;
    }
}

TEST_F(RunnerTest, TapsChangeLanesEvenMidChangeButNotAfterDeath) {
    EXPECT_EQ(rig.runner.LocalPosition().z, -1.0f) << "starts in the Left lane";
    rig.player->InputTap();
    EXPECT_EQ(rig.movement->Side(), ERoadSide::Right);
    // Three frames leave the change to the Right lane unfinished, so the next tap has to turn it
    // round part way.
    rig.app.RunFrames(3);
    rig.player->InputTap();
    EXPECT_EQ(rig.movement->Side(), ERoadSide::Left) << "the side follows the last tap";
    rig.app.RunFrames(10);
    EXPECT_FLOAT_EQ(rig.runner.LocalPosition().z, -1.0f) << "lands exactly on the last target";
    rig.movement->Kill();
    rig.player->InputTap();
    rig.app.RunFrames(10);
    EXPECT_EQ(rig.movement->Side(), ERoadSide::Left);
    EXPECT_FLOAT_EQ(rig.runner.LocalPosition().z, -1.0f);
}

TEST_F(RunnerTest, TheSpeedFactorGrowsWhileRunningAndSurvivesARevive) {
    // Two seconds of running give 1 + 2 x 3 / 60 = 1.1; the tolerance covers the fixture's extra
    // frame, worth less than 0.001.
    rig.app.RunFrames(120);
    const float reached = rig.movement->SpeedAcceleration();
    EXPECT_NEAR(reached, 1.0f + 2.0f * 3.0f / 60.0f, 0.01f) << "1 + t x 1 x BaseAcceleration / 60";
    rig.movement->Kill();
    const float x = rig.runner.WorldPosition().x;
    rig.app.RunFrames(60);
    EXPECT_EQ(rig.runner.WorldPosition().x, x) << "the dead stand still";
    EXPECT_EQ(rig.movement->SpeedAcceleration(), reached);
    rig.player->Revive();
    EXPECT_EQ(rig.movement->SpeedAcceleration(), reached) << "a revive keeps the factor";
    rig.app.RunFrames(1);
    EXPECT_GT(rig.runner.WorldPosition().x, x);
}

}  // namespace
