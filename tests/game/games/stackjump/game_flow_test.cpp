// The game around the tower: the backdrop's zones, the tutorial's freezes, the revive on the last
// ground height, and the delayed end that finds the character gone.
#include "stackjump_rig.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "game/games/stackjump/background_gradient.h"
#include "game/games/stackjump/contact_checks.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/games/stackjump/tutorial.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"

#include <gtest/gtest.h>

namespace {

using namespace StackJump;
using engine::Rgb;

// Checks the parts around the tower by calling their events and triggers directly and then running
// frames until the delayed results are due. The backdrop is tested on a bare tower with a sky
// built by hand, while the flow tests load the scene and look its nodes up by path, so the load
// has to come before the helpers are used. Popups, the time scale and the stored preferences are
// reached through global access points, and a preference must be set before the scene loads.
class BackdropTest : public stackjump_testing::TowerRig {};

TEST_F(BackdropTest, TheTenthTimedBlockStartsZoneOneAndTheEndsBlendTowardsItsColours) {
    // With three colours, zone n has colour n at the bottom and colour n + 1 at the top, so zone 0
    // shows c0 under c1 and zone 1 shows c1 under c2.
    const engine::Color c0 = Rgb(0xff0000), c1 = Rgb(0x00ff00), c2 = Rgb(0x0000ff);
    Build();
    engine::Node& sky = engine::Scenes::Active().CreateNode("Sky");
    engine::Camera& camera = sky.AddComponent<engine::Camera>();
    auto& backdrop = sky.AddComponent<BackgroundGradient>(BackgroundGradient::Def{.colors = {c0, c1, c2}}, *controller, camera);
    app->Frame();
    EXPECT_EQ(backdrop.Bottom(), c0);
    EXPECT_EQ(backdrop.Top(), c1);
    BlockMovement& block = spawner->Create(1.0f, 0);
    // One block serves for all the events, since what is counted is the raises. Creating it
    // directly on the spawner adds nothing: nine raises give a high value of exactly 9, and the
    // tenth starts the next zone and sets the value back to 0.
    for (int i = 0; i < 9; ++i) {
        controller->OnBlockCreatedEvent.Raise(block);
    }
    EXPECT_EQ(backdrop.ZoneCount(), 0);
    EXPECT_FLOAT_EQ(backdrop.HighValue(), 9.0f);
    controller->OnBlockCreatedEvent.Raise(block);
    EXPECT_EQ(backdrop.ZoneCount(), 1);
    EXPECT_FLOAT_EQ(backdrop.HighValue(), 0.0f);
    app->RunFrames(2 * 60);  // half way through a change of 2² seconds
    EXPECT_NE(backdrop.Bottom(), c1);
    // Together with the first half this makes 242 frames, two more than the four seconds of the
    // change, so the exact comparisons do not depend on rounding in its last frame.
    app->RunFrames(2 * 60 + 2);
    EXPECT_EQ(backdrop.Bottom(), c1) << "zone 1 starts the bottom at colour 1, on its way to colour 2";
    EXPECT_EQ(backdrop.Top(), c2) << "and the top at colour 2, on its way to colour 0";
}

class FlowTest : public stackjump_testing::SceneRig {
protected:
    // Looks the node up on each call and does not check for null, so it can be used only while the
    // loaded scene still has its character.
    PlayerController& Player() { return *engine::Scenes::FindNode("Player")->GetComponent<PlayerController>(); }
    // Gives null both for a node that does not exist and for one hidden by itself or by a parent.
    engine::Node* Active(const char* path) {
        engine::Node* node = engine::Scenes::FindNode(path);
        return node != nullptr && node->ActiveInTree() ? node : nullptr;
    }
    template <typename T>
    static bool Shown() {
        return UI::Popups::PopupsController::Instance().PopupsContainer().GetComponentInChildren<T>() != nullptr;
    }
    // Hands a new collider straight to the death check, so no real overlap or physics step is
    // needed. It lies three units to the side and one below the character's current height: for a
    // character at y 1 the hit is at y 0.
    void Kill() {
        engine::Collider& block = engine::Scenes::Active().CreateNode("Hit").AddComponent<engine::Collider>();
        block.GetNode().SetLocalPosition({3.0f, Player().GetNode().WorldPosition().y - 1.0f, 0.0f});
        engine::Scenes::FindNode("Player/DeathCheck")->GetComponent<DeathCheck>()->OnTriggerEnter(block);
    }
};

TEST_F(FlowTest, TheRevivePutsTheCharacterBackAtItsLastGroundHeightWhereverTheFlingThrewIt) {
    LoadScene();
    PlayerController& player = Player();
    app->RunFrames(3);
    // Read before the hit, because the fling moves the character and the revive is compared with
    // this height.
    const float ground = player.LastGroundCheck().y;
    EXPECT_FLOAT_EQ(ground, 1.0f) << "standing on the pedestal";
    int deaths = 0;
    engine::Subscription onDeath = player.OnPlayerDeathEvent.Add([&] { ++deaths; });
    Kill();
    Kill();  // a second hit while dead changes nothing
    EXPECT_TRUE(player.IsDead());
    EXPECT_EQ(deaths, 1);
    // Half a second in, the character has been flung but the offer is not yet due; the 40 frames
    // further down bring the total to 70, past the one second delay.
    app->RunFrames(30);
    EXPECT_GT(glm::length(player.GetNode().WorldPosition() - glm::vec3(0.0f, ground, 0.0f)), 1.0f) << "the fling";
    EXPECT_FALSE(Shown<UI::Popups::RetryPopup>());
    app->RunFrames(40);
    ASSERT_TRUE(Shown<UI::Popups::RetryPopup>()) << "a second after the death";
    EXPECT_FALSE(player.GetNode().ActiveSelf()) << "the character is hidden behind the offer";
    // What the end-of-game flow reports after a watched video and its countdown.
    engine::Scenes::FindNode("GameController")->GetComponent<GameController>()->EndOfGame().OnReviveEvent.Raise();
    EXPECT_EQ(player.GetNode().WorldPosition(), glm::vec3(0.0f, ground, 0.0f));
    EXPECT_FALSE(player.IsDead());
    // The fling must leave no speed behind: after five more frames the position still has to be
    // exactly the same.
    app->RunFrames(5);
    EXPECT_EQ(player.GetNode().WorldPosition(), glm::vec3(0.0f, ground, 0.0f)) << "held still again";

    // A destroyed node leaves its parent at the end of the frame, so the child count falls only if
    // a frame runs in each round; without it the loop would not end. The container has to be empty
    // because a leftover retry popup would fail the last check of this test.
    for (engine::Node* popup = &UI::Popups::PopupsController::Instance().PopupsContainer(); popup->ChildCount() > 0;) {
        engine::Destroy(popup->Child(0));  // the offer's own way out is the flow's business
        app->Frame();
    }
    Kill();
    app->RunFrames(70);
    EXPECT_TRUE(Shown<UI::Popups::RewardsPopup>()) << "the second death goes to the rewards";
    EXPECT_FALSE(Shown<UI::Popups::RetryPopup>());
}

TEST_F(FlowTest, TheBirdSitsLowerInItsContainer) {
    LoadScene();
    PlayerController& player = Player();
    engine::Node& view = *engine::Scenes::FindNode("Player/View");
    player.SetViewCharacter(2, "Bird");
    app->Frame();  // the old look goes at the end of the frame
    ASSERT_EQ(view.ChildCount(), 1u);
    EXPECT_FLOAT_EQ(view.Child(0).LocalPosition().y, -PlayerController::kBirdDrop);
    player.SetViewCharacter(1, "Chick");
    // The old look is still a child until this frame ends. A height of 0 afterwards shows that the
    // bird's drop is not carried over to the next look.
    app->Frame();
    ASSERT_EQ(view.ChildCount(), 1u);
    EXPECT_FLOAT_EQ(view.Child(0).LocalPosition().y, 0.0f);
    EXPECT_NE(player.Animator(), nullptr);
}

TEST_F(FlowTest, AnEndDueAfterTheCharacterIsGoneShowsNothing) {
    LoadScene();
    // Capturing starts after the load, so messages from loading the scene are not counted.
    engine::log::Capture log;
    Kill();
    // The end is already pending from the hit when the character goes. The 90 frames that follow
    // are 1.5 seconds, enough for it to come due and find nobody.
    engine::Destroy(Player().GetNode());
    app->RunFrames(90);
    EXPECT_FALSE(Shown<UI::Popups::RetryPopup>());
    EXPECT_FALSE(Shown<UI::Popups::RewardsPopup>());
    EXPECT_EQ(log.Count("", engine::log::Level::Error), 0U);
}

TEST_F(FlowTest, AZeroPreferenceKeepsTheTutorialWhoseFirstEntryForcesAPickupAndSecondCancelsIt) {
    engine::Prefs::SetInt(Tutorial::kPassedKey, 0);  // read when the scene starts
    LoadScene();
    auto* tutorial = engine::Scenes::FindNode("Tutorial")->GetComponent<Tutorial>();
    auto* pickups = engine::Scenes::FindNode("Blocks")->GetComponent<PointsPickupController>();
    ASSERT_TRUE(tutorial->GetNode().ActiveSelf());
    auto* pause = engine::Scenes::FindNode("Canvas/Safe/Pause")->GetComponentInChildren<engine::Button>(true);
    EXPECT_FALSE(pause->Interactable()) << "no pause during the tutorial";
    engine::Collider& block = engine::Scenes::Active().CreateNode("Block").AddComponent<engine::Collider>();
    tutorial->OnTriggerEnter(block);
    EXPECT_TRUE(pickups->ShouldSpawnOnNext());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    // Frames still run at time scale 0, and the hint has to appear during the freeze.
    app->Frame();
    EXPECT_NE(Active("Canvas/Safe/Hint"), nullptr);
    tutorial->TutorialObjectiveComplete();
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    // The same collider enters again, so the different result comes from the tutorial's own
    // progress, not from the block.
    tutorial->OnTriggerEnter(block);
    EXPECT_FALSE(pickups->ShouldSpawnOnNext());
    tutorial->TutorialObjectiveComplete();
    tutorial->TutorialOver();
    EXPECT_TRUE(Tutorial::IsTutorialPassed());
    EXPECT_EQ(engine::Prefs::GetInt(Tutorial::kPassedKey), 1);
    EXPECT_FALSE(tutorial->GetNode().ActiveSelf());
    EXPECT_TRUE(pause->Interactable());
}

}  // namespace
