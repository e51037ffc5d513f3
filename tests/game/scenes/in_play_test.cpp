// Run and StackJump as a player meets them: the camera after hits, the HUD at both window shapes,
// the hint cards and their dismissing press, the controls, the pause count-in and the ready moment.
#include "game/games/stackjump/stackjump_rig.h"
#include "support/contrast.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/group.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/character_movement_controller.h"
#include "game/games/run/pickups.h"
#include "game/games/run/tutorial_flag.h"
#include "game/games/stackjump/background_gradient.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/jump_logic.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/score_controller.h"
#include "game/games/stackjump/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/ui/hint_card.h"
#include "game/ui/popups/pause_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/rewards_popup.h"
#include "game/ui/tap_input.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::Node;
using engine::Scenes;
using Localisation::LocalizationManager;

// Loads whole scenes for Run, StackJump and FutureTwist. Run's tutorial counts as passed by
// default; tests that want a first game clear the flag before Load.
class InPlayTest : public stackjump_testing::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        Games::Run::TutorialFlag::SetTutorialPassed(true);
        LocalizationManager::SetLanguage(ELanguage::English);
    }
    void TearDown() override { Rig::TearDown(); }

    // The window defaults to portrait. Its size is set before the load so that the scene is built
    // for that shape, and three frames let it start and lay out before anything is looked up.
    void Load(const char* scene, glm::ivec2 window = {540, 960}) {
        app->GetSubsystem<engine::NullRenderer>()->SetScreenSize(window);
        scenes::RegisterScenes();
        Scenes::Load(scene);
        app->RunFrames(3);
    }
    // A missing node and a missing component fail alike, with an exception that names the path and
    // ends only the test concerned.
    template <typename T>
    static T& Need(const char* path) {
        Node* node = Scenes::FindNode(path);
        T* component = node != nullptr ? node->GetComponent<T>() : nullptr;
        if (component == nullptr) throw std::runtime_error(std::string("nothing at ") + path);
        return *component;
    }
    // A press and release on a UI element, each seen in its own frame.
    void Tap(const char* path) {
        const glm::vec2 at = Need<engine::UiRect>(path).InputPixels();
        engine::Input::InjectPointerDown(at);
        app->Frame();
        engine::Input::InjectPointerUp(at);
        app->Frame();
    }
    void Press(engine::Key key) {
        engine::Input::InjectKeyPress(key);
        app->RunFrames(2);
    }
    // Screen pixels (bottom-left origin, as the UI's) of a world point, as the scene's camera draws it.
    static glm::vec2 OnScreen(const char* cameraPath, const glm::vec3& world) {
        const glm::vec2 size(engine::Screen::Size());
        const glm::vec3 topDown = Need<engine::Camera>(cameraPath).WorldToScreen(world, size);
        // The camera counts y from the top, so it is flipped: in a window 960 high, 100 from the
        // top becomes 860.
        return {topDown.x, size.y - topDown.y};
    }
    static bool Inside(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
        // The edges count as inside, so a part that lies flush with the border of the screen still
        // passes.
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
    static std::array<glm::vec2, 2> Box(const char* path) {
        const auto corners = Need<engine::UiRect>(path).WorldCorners();
        // Corners 0 and 2 lie on a diagonal, bottom left and top right, and serve as the box's
        // minimum and maximum.
        return {corners[0], corners[2]};
    }
};

TEST_F(InPlayTest, RunCameraComesBackToItsPlaceAfterEveryHitAndKeepsTheRunnerOnScreen) {
    Load("Run");
    Node& runner = *Scenes::FindNode("Runner");
    auto& wrapper = *runner.GetComponent<Utils::TriggerColliderWrapper>();
    const Node& camera = *Scenes::FindNode("CameraRig/MainCamera");
    // Measured against the runner, so that a sideways move of the runner itself is not taken for a
    // shift of the camera.
    const auto sideways = [&] { return camera.WorldPosition().z - runner.WorldPosition().z; };
    const auto height = [&] { return camera.WorldPosition().y; };
    const float restSide = sideways();
    const float restHeight = height();
    // Two hits, because a small error left behind by each shake would add up and show after the
    // second.
    for (int hit = 0; hit < 2; ++hit) {
        // A hazard made by hand and reported through the runner's own trigger event gives a hit at
        // a known frame, with no need to wait for the track to bring an obstacle.
        Node& hazard = Scenes::Active().CreateNode("Hazard");
        auto& collider = hazard.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});
        hazard.AddComponent<Games::Run::Obstacle>(hazard);
        wrapper.OnTriggerEnterEvent.Raise(collider);
        app->RunFrames(12);
        // Both offsets are added, so a shake that happens to cross its rest position on one axis
        // in this frame is still noticed on the other.
        EXPECT_GT(std::abs(sideways() - restSide) + std::abs(height() - restHeight), 0.0f) << "hit " << hit << " shakes";
        app->RunFrames(70);  // the shake is over, the runner no longer invincible
        EXPECT_NEAR(sideways(), restSide, 1e-3f) << "after hit " << hit;
        EXPECT_NEAR(height(), restHeight, 1e-3f) << "after hit " << hit;
        const glm::vec2 seen = OnScreen("CameraRig/MainCamera", runner.WorldPosition());
        EXPECT_TRUE(Inside(seen, {0, 0}, glm::vec2(engine::Screen::Size()))) << seen.x << "," << seen.y;
    }
    // Confirms that both hits counted: had the second fallen within the invincible time, more than
    // one life would be left.
    EXPECT_EQ(runner.GetComponent<Games::Run::CharacterLifeController>()->HpCount(), 1);
}

// What each game's HUD shows in play, at both window shapes: inside the screen, none over another.
// A first game (its tutorial to come) has the same HUD in the same places from its first frames,
// the pause among them: nothing appears or moves a moment into the run.
struct HudCase {
    const char* scene;
    glm::ivec2 window;
    // Paths below Canvas/Safe. Their order only decides which part is named as covering which.
    std::vector<const char*> parts;
    bool perfect = false;  // with what a perfect stack shows
    bool firstGame = false;
};

// GoogleTest finds this by its name and argument type and prints a failing case readably, where it
// would otherwise dump the struct's bytes.
void PrintTo(const HudCase& c, std::ostream* os) {
    *os << c.scene << " at " << c.window.x << "x" << c.window.y << (c.firstGame ? ", first game" : "");
}

class HudLayout : public InPlayTest, public ::testing::WithParamInterface<HudCase> {};

TEST_P(HudLayout, EveryPartIsOnScreenAndNoneCoversAnother) {
    const HudCase& c = GetParam();
    // Both games' flags are set whichever scene is under test, and before the load, so that the
    // scene comes up as a first game or a later one.
    Games::Run::TutorialFlag::SetTutorialPassed(!c.firstGame);
    SetTutorialPassed(!c.firstGame);
    Load(c.scene, c.window);
    if (c.perfect) {
        // Raising the combo event directly brings up the Perfect text without having to land an
        // exact stack.
        Need<StackJump::ScoreController>("Blocks").OnComboChangeEvent.Raise(1);
        app->Frame();  // at about its largest pop
    }
    std::vector<std::array<glm::vec2, 2>> boxes;
    for (const char* part : c.parts) {
        const std::string path = std::string("Canvas/Safe/") + part;
        ASSERT_TRUE(Scenes::FindNode(path)->ActiveInTree()) << part;
        const auto box = Box(path.c_str());
        EXPECT_TRUE(Inside(box[0], {0, 0}, glm::vec2(c.window)) && Inside(box[1], {0, 0}, glm::vec2(c.window)))
            << part << " from " << box[0].x << "," << box[0].y << " to " << box[1].x << "," << box[1].y;
        // Compares only with the boxes already collected, so each pair is tested once and no part
        // is tested against itself.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Two boxes are apart when one lies wholly to the left, right, below or above the
            // other. Touching edges pass: a box ending at x = 100 and one starting there do not
            // overlap.
            const bool apart =
                box[1].x <= boxes[i][0].x || boxes[i][1].x <= box[0].x || box[1].y <= boxes[i][0].y || boxes[i][1].y <= box[0].y;
            EXPECT_TRUE(apart) << part << " covers " << c.parts[i];
        }
        boxes.push_back(box);
    }
}

// The trailing flags are perfect and then firstGame, in the order of the struct's fields, so a
// first game has to spell out the false before its true.
INSTANTIATE_TEST_SUITE_P(Shapes, HudLayout,
                         ::testing::Values(HudCase{"Run", {540, 960}, {"ScoreCard", "LivesCard", "Pause"}},
                                           HudCase{"Run", {1280, 720}, {"ScoreCard", "LivesCard", "Pause"}},
                                           HudCase{"Run", {540, 960}, {"ScoreCard", "LivesCard", "Pause"}, false, true},
                                           HudCase{"Run", {1280, 720}, {"ScoreCard", "LivesCard", "Pause"}, false, true},
                                           HudCase{"StackJump", {540, 960}, {"Score", "Pause", "Perfect"}, true},
                                           HudCase{"StackJump", {1280, 720}, {"Score", "Pause", "Perfect"}, true},
                                           HudCase{"StackJump", {540, 960}, {"Score", "Pause"}, false, true}),
                         [](const auto& c) {
                             // Test names must be unique and made of letters, digits or
                             // underscores. A new case that matches another in scene, orientation
                             // and firstGame would clash, as perfect is not part of the name.
                             return std::string(c.param.scene) +
                                    (c.param.window.x > c.param.window.y ? "Landscape" : "Portrait") +
                                    (c.param.firstGame ? "FirstGame" : "");
                         });

TEST_F(InPlayTest, RunHintsNameTheDesktopControlsAndLeaveTheRunnerInView) {
    // Clearing the flag once is enough for both windows, since each pass dismisses the opening
    // hint and loads again before the tutorial is played through.
    Games::Run::TutorialFlag::SetTutorialPassed(false);
    for (const glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
        Load("Run", window);
        auto& hint = Need<UI::HintCard>("Canvas/Safe/Hint");
        // Waits at most 600 frames, so a hint that does not come fails the assertion below and
        // does not hang the test.
        for (int frames = 0; !hint.Shown() && frames < 600; ++frames) app->Frame();
        ASSERT_TRUE(hint.Shown());
        app->RunFrames(12);  // laid out, and past the moment a hint ignores presses
        EXPECT_EQ(hint.Text().Text(), LocalizationManager::GetPhrase(EPhrase::RunTutorial1Desktop));
        const glm::vec3 feet = Scenes::FindNode("Runner")->WorldPosition();
        // Feet and head stand for the whole runner: the card must leave both in view.
        for (const glm::vec3 part : {feet, feet + glm::vec3(0.0f, 1.2f, 0.0f)}) {
            EXPECT_FALSE(hint.Card().GetComponent<engine::UiRect>()->Contains(OnScreen("CameraRig/MainCamera", part)))
                << "the card covers the runner at " << window.x << "x" << window.y;
        }
        Press(engine::Key::Space);
        EXPECT_FALSE(hint.Shown()) << "Space dismisses a hint";
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        // The runner starts in the left lane, so a Space that also reached the controls would have
        // moved it to the right one.
        EXPECT_EQ(Need<Games::Run::CharacterMovementController>("Runner").Side(), Games::Run::ERoadSide::Left)
            << "and is not also a lane change";
        Press(engine::Key::Enter);
        EXPECT_EQ(Need<Games::Run::CharacterMovementController>("Runner").Side(), Games::Run::ERoadSide::Right)
            << "Enter taps in play";
    }
}

// The accessors look their component up on each call, so they stay correct when a test loads the
// scene more than once.
class StackJumpTest : public InPlayTest {
protected:
    StackJump::PlayerController& Player() { return Need<StackJump::PlayerController>("Player"); }
    StackJump::JumpLogic& Jump() { return Need<StackJump::JumpLogic>("Player"); }
    // Hands the tutorial's trigger a stand-alone collider as if a block had arrived, which brings
    // up a hint at once without waiting for the spawner.
    void Freeze() {
        engine::Collider& block = Scenes::Active().CreateNode("Block").AddComponent<engine::Collider>();
        Need<StackJump::Tutorial>("Tutorial").OnTriggerEnter(block);
        app->Frame();
    }
};

TEST_F(StackJumpTest, ThePressThatDismissesAHintDoesNotAlsoJumpAndTheNextOneDoes) {
    SetTutorialPassed(false);
    Load("StackJump");
    auto& hint = Need<UI::HintCard>("Canvas/Safe/Hint");
    app->RunFrames(70);  // the ready moment, and the first block on its way
    for (int frames = 0; !hint.Shown() && frames < 300; ++frames) app->Frame();
    ASSERT_TRUE(hint.Shown()) << "the first block freezes the game";
    EXPECT_EQ(hint.Text().Text(), LocalizationManager::GetPhrase(EPhrase::StackTutorial1Desktop));
    // Once the hint goes there is time to see the block come and jump (its near edge meets the feet
    // 1.13 units out), as a player who has just read the hint would.
    const StackJump::BlockMovement* block = nullptr;  // the nearest on its way
    for (const auto& b : Need<StackJump::BlockSpawner>("Blocks").Blocks()) {
        // Skips empty entries and blocks at rest, and keeps the one with the smallest x. The
        // pointer is used only before the next frame runs, while the block surely still exists.
        if (b && b->IsMoving() && (!block || b->BlockTransform().LocalPosition().x < block->BlockTransform().LocalPosition().x)) {
            block = b.Get();
        }
    }
    ASSERT_NE(block, nullptr);
    // Distance left divided by speed gives the seconds to react. At 5.13 units and a speed of 4
    // that is (5.13 - 1.13) / 4 = 1 second, which passes; at 3.53 units it is 0.6, which does not.
    EXPECT_GE((std::abs(block->BlockTransform().LocalPosition().x) - 1.13f) / block->Speed(), 0.7f);
    app->RunFrames(12);  // past the moment a hint ignores presses
    Tap("Canvas/Safe/Hint");
    EXPECT_FALSE(hint.Shown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Jump().IsJumping()) << "a click on the hint";
    // Brings the hint back so that the keyboard can be tried after the pointer; the two reach the
    // game by different routes.
    Freeze();
    app->RunFrames(12);
    Press(engine::Key::Space);
    EXPECT_FALSE(hint.Shown());
    EXPECT_FALSE(Jump().IsJumping()) << "Space on the hint";
    Press(engine::Key::Enter);
    // The counterpart to the checks above: jumping does work at this point, so the earlier presses
    // were swallowed by the hint and not by a game unable to jump.
    EXPECT_TRUE(Jump().IsJumping()) << "Enter in play jumps";
}

TEST_F(StackJumpTest, EveryTapKeyJumps) {
    Load("StackJump");
    for (const engine::Key key : {engine::Key::Space, engine::Key::Enter, engine::Key::W}) {
        Press(key);
        EXPECT_TRUE(Jump().IsJumping()) << static_cast<int>(key);
        // The landing has to come before the next key, or IsJumping would still be true from the
        // last jump and prove nothing about the new press.
        for (int frames = 0; Jump().IsJumping() && frames < 300; ++frames) app->Frame();
        app->RunFrames(2);
    }
}

TEST_F(StackJumpTest, AReadyMomentComesBeforeTheFirstBlock) {
    Load("StackJump");
    auto& spawner = Need<StackJump::BlockSpawner>("Blocks");
    // Only the three frames of Load have passed here, so the spawner has had time to start but not
    // to finish its wait.
    EXPECT_EQ(spawner.SpawnBlockIndex(), 0) << "no block as the scene appears";
    EXPECT_TRUE(Scenes::FindNode("Canvas/Safe/Ready")->ActiveInTree());
    app->RunFrames(80);
    EXPECT_GT(spawner.SpawnBlockIndex(), 0);
    EXPECT_FALSE(Scenes::FindNode("Canvas/Safe/Ready")->ActiveInTree());
}

TEST_F(StackJumpTest, ResumingFromThePauseCountsThreeTwoOneWithTheGameFrozenAndTheCharacterInView) {
    for (const glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
        Load("StackJump", window);
        // Long enough for the ready moment to be over, so that the pause interrupts real play.
        app->RunFrames(80);
        Need<StackJump::GameController>("GameController").Pause();
        app->RunFrames(40);  // the show animation, then the freeze
        auto* popup = UI::Popups::PopupsController::Instance().PopupsContainer().GetComponentInChildren<UI::Popups::PausePopup>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->Paused());
        popup->OnResumeButtonPressed();
        app->Frame();
        // The player's position is one unit above its feet, so the feet are found by going down 1
        // and the head by going up 1.3 from there.
        const glm::vec3 feet = Player().GetNode().WorldPosition() - glm::vec3(0.0f, 1.0f, 0.0f);
        for (const glm::vec3 part : {feet, feet + glm::vec3(0.0f, 1.3f, 0.0f)}) {
            EXPECT_FALSE(popup->GetNode().Find("Count")->GetComponent<engine::UiRect>()->Contains(OnScreen("MainCamera", part)))
                << "the count covers the character at " << window.x << "x" << window.y;
        }
        std::vector<int> counts;
        for (int frames = 0; frames < 4 * 60 && popup->Paused(); ++frames) {
            // Notes a number only when it differs from the last one, which turns a long row of
            // equal frames into the sequence the player sees.
            if (counts.empty() || counts.back() != popup->CountShown()) counts.push_back(popup->CountShown());
            // Time stands still for the whole count, so the count itself cannot depend on scaled
            // time. The bound of 240 frames leaves room beyond three one-second steps.
            EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
            app->Frame();
        }
        EXPECT_EQ(counts, (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "play goes on after the count";
    }
}

using pt::test::Contrast;

TEST_F(StackJumpTest, TheFloatingPointsReadOnEveryBackdropColour) {
    Load("StackJump");
    const auto& backdrop = Need<StackJump::BackgroundGradient>("MainCamera");
    // Raised by hand, so the points appear at once and no block has to be landed on.
    Player().OnPlayerLandedEvent.Raise();
    app->Frame();
    const engine::Label* shown = nullptr;
    Node& layer = *Scenes::FindNode("Canvas/FloatingTexts");
    for (std::size_t i = 0; i < layer.ChildCount(); ++i) {
        auto* label = layer.Child(i).Find("Label")->GetComponent<engine::Label>();
        // The layer can also hold labels that are switched off; the enabled one is the text on
        // screen.
        if (label->Enabled()) shown = label;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text(), "+1");
    // Each backdrop colour is checked by itself, since good contrast with one says nothing about
    // the others.
    for (const engine::Color& sky : backdrop.Colors()) {
        EXPECT_GE(Contrast(shown->GetColor(), sky), 4.5f) << sky.r << "," << sky.g << "," << sky.b;
    }
}

TEST_F(StackJumpTest, TheBirdsLowerSeatFollowsItsNameNotItsId) {
    // The bird under another id, and another character under the bird's usual one.
    CharacterContainerManager::Initialise(
        std::vector<CharacterData>{CharacterData(2, "Chick", ECharacterRarity::Common, "Chick", {}),
                                   CharacterData(7, "Bird", ECharacterRarity::Rare, "Bird", {})});
    // Id 2 belongs to the Chick here and id 7 to the Bird. A rule tied to the id would lower the
    // wrong one, so the two cases together show that the name decides.
    for (const auto& [id, drop] : {std::pair{2, 0.0f}, std::pair{7, StackJump::PlayerController::kBirdDrop}}) {
        // Chosen before the load, because the scene puts the selected character under Player/View
        // as it starts.
        PlayerSavesResource::UserDataManager::SetUserSelectedCharacterId(id);
        Load("StackJump");
        const Node& view = *Scenes::FindNode("Player/View");
        ASSERT_EQ(view.ChildCount(), 1u);
        EXPECT_FLOAT_EQ(view.Child(0).LocalPosition().y, -drop) << "character " << id;
    }
    // Empties the list again so that these two made-up characters do not reach later tests.
    CharacterContainerManager::Initialise(std::vector<CharacterData>{});
}

TEST_F(StackJumpTest, AGameThatScoredNothingIsNoGreatRun) {
    Load("StackJump");
    // Scores 0 and 4 in the same language show that the score picks the title; the Spanish row
    // shows that the kinder title is translated too.
    const std::tuple<ELanguage, int, const char*> cases[] = {
        {ELanguage::English, 0, "Nice try!"}, {ELanguage::English, 4, "Great run!"}, {ELanguage::Spanish, 0, "¡Buen intento!"}};
    for (const auto& [language, score, title] : cases) {
        // The language is set before the popup is made and filled, so its title is looked up in
        // the right one.
        LocalizationManager::SetLanguage(language);
        auto& popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::RewardsPopup>();
        app->Frame();
        // Only the score varies between the cases; the other two arguments stay fixed, so they
        // cannot be the cause of a different title.
        popup.Init(score, 10, 2);
        EXPECT_EQ(popup.GetNode().Find("Window/Panel/Title")->GetComponent<engine::Label>()->Text(), title) << score;
        popup.Close();
        // Gives the closed popup a frame to go away before the next case shows a new one.
        app->Frame();
    }
}

}  // namespace
namespace {

// Gives null when no pause popup is under the container, which the tests below read as the game
// not being paused.
UI::Popups::PausePopup* ShownPause() {
    return UI::Popups::PopupsController::Instance().PopupsContainer().GetComponentInChildren<UI::Popups::PausePopup>();
}

// A desktop player pauses with Escape in every game, and Escape or Enter on the pause goes back to
// play (through the count-in where the game has one).
TEST_F(InPlayTest, EscapePausesEveryGameAndEscapeOrEnterResumes) {
    // The fixture's SetUp handles Run's flag; FutureTwist keeps its own, and its tutorial would
    // get in the way of an ordinary pause.
    FutureTwist::TutorialManager::SetTutorialPassed(true);
    for (const char* scene : {"Run", "StackJump", "FutureTwist"}) {
        for (const engine::Key resume : {engine::Key::Escape, engine::Key::Enter}) {
            SCOPED_TRACE(fmt::format("{}, resumed with {}", scene, resume == engine::Key::Escape ? "Escape" : "Enter"));
            Load(scene);
            // Lets each game get past its opening moments, so that Escape arrives during play.
            app->RunFrames(80);
            Press(engine::Key::Escape);
            app->RunFrames(40);  // the show animation, then the freeze
            UI::Popups::PausePopup* popup = ShownPause();
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->Paused());
            EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
            Press(resume);
            // Four seconds cover the longest way back, a count-in of three, so one wait serves the
            // games with a count and those without.
            app->RunFrames(4 * 60);
            // The popup must be gone from the container, not merely hidden, since the lookup would
            // be expected to give null only then.
            EXPECT_EQ(ShownPause(), nullptr);
            EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        }
    }
}

// The pause is off while StackJump's tutorial runs: its button keeps its place but is faded and flat
// (its lip hidden), not looking live, and neither a click on it nor Escape pauses; once the tutorial
// is over it is whole and a click on it pauses.
TEST_F(StackJumpTest, ThePauseButtonLooksLiveOnlyWhenItPausesAndAClickOnItPauses) {
    SetTutorialPassed(false);
    Load("StackJump");
    app->RunFrames(10);
    // A lambda, so that the opacity is read afresh both during the tutorial and after it.
    const auto fade = [] { return Need<engine::Group>("Canvas/Safe/Pause").Alpha(); };
    ASSERT_TRUE(Scenes::FindNode("Canvas/Safe/Pause")->ActiveInTree()) << "in its place from the start";
    EXPECT_LT(fade(), 0.5f);
    EXPECT_FALSE(Scenes::FindNode("Canvas/Safe/PauseLip")->ActiveSelf());
    Press(engine::Key::Escape);
    Tap("Canvas/Safe/Pause");
    // As long as a pause takes to show and freeze the game, so finding no popup afterwards means
    // that none was opened, not that it is still on its way.
    app->RunFrames(40);
    EXPECT_EQ(ShownPause(), nullptr);

    // Ends the tutorial directly instead of playing it through; the frame after it lets the button
    // catch up with the new state.
    Need<StackJump::Tutorial>("Tutorial").TutorialOver();
    app->Frame();
    EXPECT_FLOAT_EQ(fade(), 1.0f);
    EXPECT_TRUE(Scenes::FindNode("Canvas/Safe/PauseLip")->ActiveInTree());
    // The same click that did nothing before now has to pause, which ties the button's look to
    // what it does.
    Tap("Canvas/Safe/Pause");
    app->RunFrames(40);
    ASSERT_NE(ShownPause(), nullptr);
    EXPECT_TRUE(ShownPause()->Paused());
}

}  // namespace
