// Scoring in the real scene: the combo table, doubling, landings on the same block, and the pickups
// riding blocks.
#include "stackjump_rig.h"

#include "engine/physics/collider.h"
#include "engine/ui/label.h"
#include "game/games/stackjump/contact_checks.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/games/stackjump/score_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace StackJump;

// Drives scoring in the loaded scene by raising the game's own events by hand instead of playing.
// A landing is an optional centred-block event followed by the player's landed event, and a
// subscription collects the points each landing gives, so a test can compare the whole sequence.
// The pickup tests build on the same set-up but let the real blocks run: they lift the player
// away, ask for a pickup on the next block and then stop blocks or touch the pickup directly.
class ScoringTest : public stackjump_testing::SceneRig {
protected:
    void SetUp() override {
        SceneRig::SetUp();
        // The lookups below need the scene's nodes, so the load and its first frames must come
        // first.
        LoadScene();
        score = engine::Scenes::FindNode("Blocks")->GetComponent<ScoreController>();
        player = engine::Scenes::FindNode("Player")->GetComponent<PlayerController>();
        onPoints = score->OnPointsAddedEvent.Add([this](int p) { points.push_back(p); });
    }
    // The centred event goes out before the landed event because the landing is what scores: it
    // has to find the stack already marked as perfect.
    void Land(bool perfect) {
        if (perfect) {
            BlockMovement::OnBlockCenteredEvent().Raise();
        }
        player->OnPlayerLandedEvent.Raise();
    }
    // Reads the label of each child of the layer without asking whether it is still showing.
    std::vector<std::string> FloatingTexts() const {
        std::vector<std::string> texts;
        engine::Node* layer = engine::Scenes::FindNode("Canvas/FloatingTexts");
        for (std::size_t i = 0; i < layer->ChildCount(); ++i) {
            texts.push_back(layer->Child(i).Find("Label")->GetComponent<engine::Label>()->Text());
        }
        return texts;
    }

    ScoreController* score = nullptr;
    PlayerController* player = nullptr;
    std::vector<int> points;
    engine::Subscription onPoints;
};

// Perfect landings 1 and 2 give 2 points, 3 to 5 give 3, 6 and 7 give 4, 8 to 10 give 5 and the
// eleventh gives 6. That makes 42, and the normal landing adds 1 for the total of 43.
TEST_F(ScoringTest, ElevenPerfectStacksClimbTheComboTableAndANormalLandingResetsIt) {
    for (int i = 0; i < 11; ++i) {
        Land(true);
    }
    Land(false);
    EXPECT_EQ(points, (std::vector<int>{2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 1}));
    EXPECT_EQ(score->ComboCount(), 0);
    EXPECT_EQ(score->ScoreCount(), 43);
}

TEST_F(ScoringTest, APerfectStackAtComboEightWithDoublingScoresTenAndShowsIt) {
    for (int i = 0; i < 7; ++i) {
        Land(true);
    }
    // Raising the static event starts the doubling without a pickup in the scene. The next landing
    // is the eighth in a row, worth 5, so it scores 10.
    PointsPickup::OnPickupCollectedEvent().Raise();
    EXPECT_FLOAT_EQ(score->PickupTimer(), 5.0f) << "the first row's PowerupDurationInSeconds";
    Land(true);
    EXPECT_EQ(points.back(), 10);
    EXPECT_EQ(score->ComboCount(), 8);
    const auto texts = FloatingTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "+10"), texts.end());
    // Five seconds at 60 frames each, plus two frames so that the timer is certainly past its end.
    app->RunFrames(5 * 60 + 2);
    Land(false);
    EXPECT_EQ(points.back(), 1) << "the doubling ran out";
}

TEST_F(ScoringTest, OnlyAContactWithAnotherBlockIsAnAdvance) {
    auto* ground = engine::Scenes::FindNode("Player/GroundCheck")->GetComponent<GroundCheck>();
    int advances = 0;
    engine::Subscription onAdvance = ground->OnPlayerAdvanceEvent.Add([&] { ++advances; });
    // The pedestal was the first contact; more blocks stand in for the tower.
    engine::Node& a = engine::Scenes::Active().CreateNode("A");
    engine::Node& b = engine::Scenes::Active().CreateNode("B");
    engine::Collider& first = a.AddComponent<engine::Collider>();
    engine::Collider& second = b.AddComponent<engine::Collider>();
    // The count goes to 1 here, stays at 1 for the repeat and reaches 2 with the second block.
    ground->OnTriggerEnter(first);
    ground->OnTriggerEnter(first);  // back down on the block it jumped from
    ground->OnTriggerEnter(second);
    EXPECT_EQ(advances, 2);
}

class PickupTest : public ScoringTest {
protected:
    void SetUp() override {
        ScoringTest::SetUp();
        player->GetNode().SetLocalPosition({0.0f, 50.0f, 0.0f});  // out of the blocks' way: nobody dies
    }
    // The next timed block carries a pickup.
    PointsPickup& NextPickup(BlockMovement*& block) {
        auto* pickups = engine::Scenes::FindNode("Blocks")->GetComponent<PointsPickupController>();
        auto& blocks = *engine::Scenes::FindNode("Blocks")->GetComponent<BlocksController>();
        pickups->SetShouldSpawnOnNext(true);
        // The subscription is local, so blocks created after this call no longer overwrite the
        // caller's pointer.
        engine::Subscription onCreated = blocks.OnBlockCreatedEvent.Add([&](BlockMovement& b) { block = &b; });
        // Cleared so that the wait below ends on a new block and not on one left from an earlier
        // call.
        block = nullptr;
        app->RunUntil([&] { return block != nullptr; }, 300);
        EXPECT_NE(block, nullptr);
        auto* pickup = block->BlockTransform().GetComponentInChildren<PointsPickup>();
        EXPECT_NE(pickup, nullptr);
        return *pickup;
    }
};

TEST_F(PickupTest, APickupOnABlockThatStopsShrinksAwayACollectedOneDoesNot) {
    BlockMovement* block = nullptr;
    PointsPickup& pickup = NextPickup(block);
    app->RunFrames(40);
    EXPECT_TRUE(pickup.GetNode().ActiveSelf());
    const glm::vec3 full = pickup.GetNode().LocalScale();
    block->Stop();
    // The shrink takes time: after 15 frames it is still under way, and after 20 more the pickup
    // is inactive and free for reuse.
    app->RunFrames(15);
    EXPECT_TRUE(pickup.IsShrinking());
    EXPECT_LT(pickup.GetNode().LocalScale().x, full.x);
    app->RunFrames(20);
    EXPECT_FALSE(pickup.GetNode().ActiveSelf());

    BlockMovement* second = nullptr;
    PointsPickup& reused = NextPickup(second);
    EXPECT_EQ(&reused, &pickup) << "an inactive pickup is used again";
    engine::Collider& body = engine::Scenes::Active().CreateNode("Body").AddComponent<engine::Collider>();
    int collected = 0;
    engine::Subscription onCollected = PointsPickup::OnPickupCollectedEvent().Add([&] { ++collected; });
    // Called directly with a bare collider, so no physics contact has to be arranged.
    reused.OnTriggerEnter(body);
    EXPECT_EQ(collected, 1);
    EXPECT_FALSE(reused.GetNode().ActiveSelf());
    // Collected, then placed on the next block while this one still slides: this one's stop must
    // leave it alone.
    BlockMovement* third = nullptr;
    PointsPickup& again = NextPickup(third);
    EXPECT_EQ(&again, &pickup);
    second->Stop();
    // Longer than the 35 frames in which the shrink above finished, so a shrink wrongly started by
    // the second block would have hidden the pickup by now.
    app->RunFrames(40);
    EXPECT_TRUE(again.GetNode().ActiveSelf());
    EXPECT_FALSE(again.IsShrinking());
}

}  // namespace
