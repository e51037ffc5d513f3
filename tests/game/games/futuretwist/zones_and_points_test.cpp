// Where the zones change along the run, and what an obstacle smashed by an invincible runner pays.
#include "twist_rig.h"

namespace twist_test {
namespace {

class ZonesAndPointsTest : public TwistRig {
protected:
    void StartRun() {
        ASSERT_TRUE(app.RunUntil([&] { return hub->GameStarted(); }, 120));
    }
};

// Each zone ends on the first frame whose distance since the cycle began passes that zone's own
// length from the table (not the sum of the lengths before it), and its row comes with it.
TEST_F(ZonesAndPointsTest, AZoneEndsTheFrameTheDistancePassesItsLength) {
    SetTutorialPassed(true);
    Build({.zones = 3});
    StartRun();
    const auto& rows = ConfigData::ConfigManager::FutureTwistConfig().Values;
    ASSERT_GE(rows.size(), 3u);
    ASSERT_LT(rows[0].ZoneLength, rows[1].ZoneLength);
    int zone = zones->ZoneCount();
    ASSERT_EQ(zone, 0);
    for (int frame = 0; frame < 60 * 120 && zone < 2; ++frame) {
        app.Frame();
        const float run = distance->TotalDistance();
        const float length = static_cast<float>(rows[static_cast<std::size_t>(zone)].ZoneLength);
        if (zones->ZoneCount() == zone) {
            ASSERT_LE(run, length) << "zone " << zone << " still on at " << run;
            continue;
        }
        ASSERT_EQ(zones->ZoneCount(), zone + 1);
        EXPECT_GT(run, length) << "zone " << zone << " ended early";
        EXPECT_EQ(zones->Zones()[static_cast<std::size_t>(zone)].length, length);
        ++zone;
        EXPECT_EQ(hub->ZoneSettings(), rows[static_cast<std::size_t>(zone)]);
    }
    EXPECT_EQ(zone, 2) << "the runner ran past two zones";
}

TEST_F(ZonesAndPointsTest, AnObstacleSmashedWhileInvincibleScoresPointsPerObstacleAndGoesBackToItsPool) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    ConfigData::ConfigManager::FutureTwistConfig().PointsPerObstacle = 4;  // apart from a tap's 1
    Node* block = obstacleSet->GetRandomPoolInstanceObject();
    ASSERT_NE(block, nullptr);
    Node* pool = block->Parent();
    block->SetActive(true);
    block->SetParent(content, true);
    auto& obstacle = *block->GetComponent<ObstacleBlockController>();
    engine::Collider& other = engine::Scenes::Active().CreateNode("Other").AddComponent<engine::Collider>();
    const std::int64_t before = score->ScoreCount();

    obstacle.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(score->ScoreCount(), before) << "a runner that is not invincible smashes nothing";
    EXPECT_TRUE(block->ActiveSelf());

    runner->DoInvincibilityEffect();
    ASSERT_TRUE(runner->IsInvincible());
    obstacle.OnTriggerEnter(other);
    EXPECT_EQ(score->ScoreCount(), before) << "only the runner smashes";
    obstacle.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(score->ScoreCount(), before + 4);
    EXPECT_FALSE(block->ActiveSelf());
    EXPECT_EQ(block->Parent(), pool) << "back in its pool";
}

}  // namespace
}  // namespace twist_test
