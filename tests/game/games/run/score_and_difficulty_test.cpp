// Scoring and difficulty: the doubler with distance awards, one distance award a frame, the best
// score announced once and stored at the end, zones with their carry-over and the row lookup.
#include "tests/game/games/run/run_rig.h"

#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace run_test;

// The best-score tests below don't use this fixture because they need their own constructor
// arguments; here the stored best is 0.
class ScoreTest : public ::testing::Test {
protected:
    ScoreTest() { rig.app.RunFrames(1); }
    RunRig rig;
};

TEST_F(ScoreTest, WhileTheDoublerRunsFiveAwardsOfOneAddTen) {
    std::vector<std::pair<int, int>> increases;
    engine::Subscription sub =
        rig.score->OnScoreIncreasedEvent.Add([&](int total, int points) { increases.emplace_back(total, points); });
    rig.movement->Kill();  // no distance awards but the test's own
    rig.Meet<PointsPickup>();
    EXPECT_TRUE(rig.score->ScorePickupActive());
    EXPECT_EQ(rig.score->ScoreCount(), 0) << "a point pickup adds nothing by itself";
    // Each raised award of 1 is doubled before it is added, and the event reports the new total
    // with the doubled points.
    for (int i = 0; i < 5; ++i) {
        rig.distance->CollectScore.Raise(1);
    }
    EXPECT_EQ(rig.score->ScoreCount(), 10);
    EXPECT_EQ(increases, (std::vector<std::pair<int, int>>{{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}}));
    EXPECT_EQ(rig.scoreText.Text(), "10");
    // The first row's powerup lasts 5 s, which is 300 frames; two more make sure it has run out.
    // The killed runner earns nothing meanwhile, so the total stays at 10.
    rig.app.RunFrames(5 * 60 + 2);
    EXPECT_FALSE(rig.score->ScorePickupActive());
    rig.distance->CollectScore.Raise(1);
    EXPECT_EQ(rig.score->ScoreCount(), 11);
}

TEST_F(ScoreTest, ALongFrameEarnsOneAwardAndTheRestFollow) {
    int awards = 0;
    engine::Subscription sub = rig.distance->CollectScore.Add([&](int) { ++awards; });
    rig.movement->Kill();  // hold the runner: the test moves it
    const glm::vec3 start = rig.runner.WorldPosition();
    rig.runner.SetWorldPosition(start + glm::vec3(12.0f, 0.0f, 0.0f));
    rig.app.RunFrames(1);
    EXPECT_EQ(awards, 1);
    // The 12 m jump owes two awards and leaves 2 m over. Three more frames pay the second and
    // would reveal a wrong third.
    rig.app.RunFrames(3);
    EXPECT_EQ(awards, 2) << "12 m passes two 5 m marks";
}

TEST(BestScoreTest, ANewBestIsAnnouncedOnceAndTheLastValueIsStored) {
    RunRig fresh(true, 3);  // the keeper reads the stored best on its first frame
    fresh.app.RunFrames(1);
    std::vector<int> announced;
    engine::Subscription sub = fresh.score->OnNewHighScoreSetEvent.Add([&](int s) { announced.push_back(s); });
    fresh.score->IncreaseScore(3);
    EXPECT_TRUE(announced.empty()) << "equal is not better";
    // The total becomes 4 and beats the stored 3, which is announced. The next 5 points raise the
    // best to 9 silently.
    fresh.score->IncreaseScore(1);
    fresh.score->IncreaseScore(5);
    EXPECT_EQ(announced, std::vector<int>{4});
    EXPECT_EQ(fresh.score->HighScore(), 9);
    // Disabling the keeper is what triggers the write, standing in for the end of a game.
    fresh.score->SetEnabled(false);
    EXPECT_EQ(fresh.written, 9);
}

TEST(BestScoreTest, AGameThatNeverBeatsTheBestStoresNothing) {
    RunRig fresh(true, 100);
    fresh.app.RunFrames(1);
    fresh.score->IncreaseScore(40);
    fresh.score->SetEnabled(false);
    EXPECT_FALSE(fresh.written.has_value());
}

TEST_F(ScoreTest, ZonesCarryTheirSurplusAndTheRowFollowsTheScore) {
    EXPECT_EQ(rig.difficulty->Settings().IncrementDistance, 30.0f) << "before any score: the first row";
    std::vector<int> zones;
    engine::Subscription sub = rig.difficulty->OnZoneChange.Add([&](int z) { zones.push_back(z); });
    rig.score->IncreaseScore(45);
    EXPECT_TRUE(zones.empty());
    EXPECT_EQ(rig.difficulty->Settings().IncrementDistance, 60.0f) << "45 points: the row whose range holds 45";
    // One increase completes at most one zone: 110 - 50 leaves 60, although that exceeds another
    // zone's length. The next point makes it 61, and 61 - 50 leaves 11.
    rig.score->IncreaseScore(65);  // 45 -> 110
    EXPECT_EQ(zones, std::vector<int>{1});
    EXPECT_EQ(rig.difficulty->InZonePoint(), 60);
    rig.score->IncreaseScore(1);
    EXPECT_EQ(zones, (std::vector<int>{1, 2})) << "the surplus completes the next zone";
    EXPECT_EQ(rig.difficulty->InZonePoint(), 11);
    // 111 points lie beyond both rows' lengths together (30 + 60 = 90), and the last row stays in
    // force: 6 x 1.5 = 9.
    EXPECT_EQ(rig.movement->Speed(), rig.config.BaseSpeed * 1.5f) << "the row's multiplier reached the runner";
}

// A zone needs more than its 50 points, so the comparison is strict and the 51st point would
// complete it.
TEST_F(ScoreTest, ExactlyAZonesLengthDoesNotCompleteIt) {
    rig.score->IncreaseScore(50);
    EXPECT_EQ(rig.difficulty->ZoneCount(), 0);
}

}  // namespace
