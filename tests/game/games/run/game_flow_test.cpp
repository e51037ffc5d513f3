// The Run game's end in the real scene: one revive a game, then the rewards.
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/storage/prefs.h"
#include "game/config/config_manager.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/game_controller.h"
#include "game/games/run/pickups.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/tutorial_flag.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/save_test_support.h"
#include "game/saves/user_data_manager.h"
#include "game/scenes/register_scenes.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Games::Run;

// Runs the registered Run scene in a headless app, with saves in a temporary folder, so the popups
// and controllers under test are the scene's own.
class RunFlowTest : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The app is created here and not as a plain member because its options need _dir, which
        // is used only after the base SetUp.
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true, .seed = 5, .dataDir = _dir});
        engine::InstallSubsystems(*app);
        engine::Prefs::Open(_dir / "prefs.json");
        // The tutorial flag and player data are set before the scene loads, so its objects find
        // them in place when they start.
        TutorialFlag::SetTutorialPassed(true);
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
        scenes::RegisterScenes();
        engine::Scenes::Load("Run");
        app->Frame();  // the load
        app->Frame();  // first frame: starts
    }
    void TearDown() override {
        // The app goes first, so anything the scene does while it is destroyed still finds open
        // preferences and an existing folder.
        app.reset();
        engine::Prefs::Close();
        TempDataDir::TearDown();
    }

    // Gives null when the popup container holds no T; the test reads that as "not shown".
    template <typename T>
    static T* Shown() {
        return UI::Popups::PopupsController::Instance().PopupsContainer().GetComponentInChildren<T>();
    }
    // Looked up by name at each call, so it needs the Run scene to be loaded.
    static GameController& Game() { return *engine::Scenes::FindNode("RunGame")->GetComponent<GameController>(); }
    static engine::Node& Runner() { return *engine::Scenes::FindNode("Runner"); }

    // The last life lost to a hazard, as the runner's trigger volume meets one; then the death
    // animation plays out.
    void Die() {
        // One life left and no invincibility make a single hit fatal, whatever state the run is
        // in.
        Runner().GetComponent<CharacterLifeController>()->SetHpCount(1);
        Runner().GetComponent<CharacterLifeController>()->SetInvincibility(false);
        engine::Node& hazard = engine::Scenes::Active().CreateNode("Hazard");
        engine::Collider& collider = hazard.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});
        // The Obstacle is attached before the event is raised, so listeners that start from the
        // collider find it on its node.
        hazard.AddComponent<Obstacle>(hazard);
        Runner().GetComponent<Utils::TriggerColliderWrapper>()->OnTriggerEnterEvent.Raise(collider);
        ASSERT_TRUE(Runner().GetComponent<PlayerEntity>()->IsDead());
        // The results come some time after the hit, so the wait is bounded at 300 and fails
        // instead of hanging if they never show.
        ASSERT_TRUE(app->RunUntil([] { return Game().ResultsShown(); }, 5 * 60)) << "the death animation ends";
    }

    std::unique_ptr<engine::App> app;
};

// The two deaths go through the same helper, so the only difference between them is the revive
// already spent.
TEST_F(RunFlowTest, TheFirstDeathOffersAReviveAndTheDeathAfterItGoesToTheRewards) {
    app->RunFrames(30);
    Die();
    UI::Popups::RetryPopup* offer = Shown<UI::Popups::RetryPopup>();
    ASSERT_NE(offer, nullptr) << "the first death offers a revive";
    EXPECT_EQ(Shown<UI::Popups::RewardsPopup>(), nullptr);

    // What the end-of-game flow does after a watched video and its countdown.
    offer->Close();
    // Raising the event directly stands in for the video, so the test needs no ad service.
    Game().EndOfGame().OnReviveEvent.Raise();
    EXPECT_TRUE(Game().PlayerRevived());
    EXPECT_FALSE(Runner().GetComponent<PlayerEntity>()->IsDead());
    app->RunFrames(90);  // past the revive's invincibility

    // The retry popup was closed above, so finding one after this death would mean a second offer.
    Die();
    EXPECT_NE(Shown<UI::Popups::RewardsPopup>(), nullptr) << "the second death goes to the rewards";
    EXPECT_EQ(Shown<UI::Popups::RetryPopup>(), nullptr) << "with no second revive offered";
}

}  // namespace
