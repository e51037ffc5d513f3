// FutureTwist as a player meets it: the whole scene, loaded as the game loads it, played with the
// desktop's keys; the tutorial's cards kept clear of the runner and the wall at both window shapes.
#include "game/games/stackjump/stackjump_rig.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/scenes/futuretwist/futuretwist_scene.h"
#include "game/ui/hint_card.h"
#include "game/ui/tap_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using engine::Node;
using engine::Scenes;
using FutureTwist::LevelManager;
using Localisation::LocalizationManager;

// Loads the real scene against a null renderer and reaches into it by node path. The tutorial
// counts as passed by default, so a test that wants it has to clear the flag before Load.
class TwistInPlayTest : public stackjump_testing::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        // Set again for each test, since one test below switches to Spanish.
        LocalizationManager::SetLanguage(ELanguage::English);
        SetTwistTutorialPassed(true);
    }
    void TearDown() override { Rig::TearDown(); }

    static void SetTwistTutorialPassed(bool passed) { FutureTwist::TutorialManager::SetTutorialPassed(passed); }
    void Load(glm::ivec2 window) {
        // The window size is set before the scene loads, so that the interface is built and laid
        // out for that shape from its first frame.
        app->GetSubsystem<engine::NullRenderer>()->SetScreenSize(window);
        scenes::RegisterScenes();
        Scenes::Load("FutureTwist");
        app->RunFrames(3);
    }
    // Throws instead of returning null, so a path that no longer exists fails its own test with
    // the path in the message and does not bring down the whole run.
    static Node& Need(const char* path) {
        Node* node = Scenes::FindNode(path);
        if (node == nullptr) throw std::runtime_error(std::string("nothing at ") + path);
        return *node;
    }
    static LevelManager& Hub() {
        LevelManager* hub = LevelManager::InstanceIfAny();
        if (hub == nullptr) throw std::runtime_error("no level hub");
        return *hub;
    }
    // The default limit is 1200 frames, twenty seconds at 60 frames a second. A timeout is a fatal
    // failure, but the assertion returns only from this helper and the calling test carries on.
    void RunUntil(const std::function<bool()>& done, const char* what, int frames = 60 * 20) {
        ASSERT_TRUE(app->RunUntil(done, static_cast<std::uint64_t>(frames))) << what;
    }
    void Press(engine::Key key) {
        engine::Input::InjectKeyPress(key);
        // One frame for the game to see the press and one for what follows from it.
        app->RunFrames(2);
    }
    static bool Covers(const char* cardPath, const glm::vec3& world) {
        const Node* card = Scenes::FindNode(cardPath);
        // A card that is hidden covers nothing, whatever its rectangle says.
        if (card == nullptr || !card->ActiveInTree()) return false;
        const glm::vec2 size(engine::Screen::Size());
        const auto* camera = Need("CameraRig/MainCamera").GetComponent<engine::Camera>();
        const glm::vec3 topDown = camera->WorldToScreen(world, size);
        // The camera measures y from the top and the interface from the bottom, so y is flipped:
        // in a window 960 high, 100 from the top becomes 860.
        return card->GetComponent<engine::UiRect>()->Contains({topDown.x, size.y - topDown.y});
    }
};

TEST_F(TwistInPlayTest, SpaceEnterAndAPressEachTwistTheTrack) {
    Load({540, 960});
    RunUntil([] { return Hub().GameStarted(); }, "the run starts");
    // 0 is Space, 1 is Enter and 2 is a pointer press on the tap area.
    for (const int key : {0, 1, 2}) {
        // Without this wait the turn from the tap before could still be going, and AnyRotating
        // would be true whether or not this tap worked.
        RunUntil([] { return !Hub().platformGenerator->AnyRotating(); }, "the last turn ends");
        if (key == 2) {
            const glm::vec2 at = Need(scenes::kTwistTapArea).GetComponent<engine::UiRect>()->InputPixels();
            // Press and release each get a frame of their own, as they would from a real pointer.
            engine::Input::InjectPointerDown(at);
            app->Frame();
            engine::Input::InjectPointerUp(at);
            app->Frame();
        } else {
            Press(key == 0 ? engine::Key::Space : engine::Key::Enter);
        }
        EXPECT_TRUE(Hub().platformGenerator->AnyRotating()) << "tap " << key;
    }
}

// Nobody twists: the runner stands at the first wall and the camera closes in until it catches it,
// and all that while the whole runner stays on screen.
TEST_F(TwistInPlayTest, TheCameraClosingInOnAStandingRunnerKeepsItInViewUntilTheCatch) {
    for (const glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        Load(window);
        RunUntil([] { return Hub().GameStarted(); }, "the run starts");
        // CanRun has to be seen true before it is waited on to turn false, or a runner that has
        // not set off yet would pass for one stopped at a wall.
        RunUntil([] { return Hub().player->CanRun(); }, "the runner sets off");
        RunUntil([] { return !Hub().player->CanRun(); }, "the runner stands at a wall");
        // A runner already dead would skip the loop below, and the view would go unchecked.
        ASSERT_FALSE(Hub().player->IsDead());
        const Node& runner = Need("Runner");
        const Node& rig = Need("CameraRig");
        const auto* camera = Need("CameraRig/MainCamera").GetComponent<engine::Camera>();
        const glm::vec2 size(window);
        float closest = 1e9f;
        int frames = 0;
        // Ends at the catch or after 1200 frames; the expectation after the loop tells the two
        // apart.
        for (; !Hub().player->IsDead() && frames < 60 * 20; ++frames) {
            const glm::vec3 feet = runner.WorldPosition();
            closest = std::min(closest, feet.z - rig.WorldPosition().z);
            // A box around the runner measured from its feet: 0.7 wide and 1.2 high.
            for (const glm::vec3 corner : {glm::vec3(-0.35f, 0.0f, 0.0f), glm::vec3(0.35f, 0.0f, 0.0f),
                                           glm::vec3(-0.35f, 1.2f, 0.0f), glm::vec3(0.35f, 1.2f, 0.0f)}) {
                const glm::vec3 at = camera->WorldToScreen(feet + corner, size);
                // The depth test matters because a point behind the camera can still project to
                // coordinates inside the window.
                ASSERT_TRUE(at.z > 0.0f && at.x >= 0.0f && at.x <= size.x && at.y >= 0.0f && at.y <= size.y)
                    << "a corner of the runner is at (" << at.x << ", " << at.y << ") with the camera "
                    << feet.z - rig.WorldPosition().z << " units behind";
            }
            app->Frame();
        }
        EXPECT_TRUE(Hub().player->IsDead()) << "the camera catches a runner that stands";
        // Shows that the corners were really checked at close range; a catch from farther away
        // would have left the hard part of the view untested.
        EXPECT_LT(closest, 5.5f) << "watched down to the catch";
    }
}

// A revive after the camera's catch: the runner is back on the track ahead of where it stood, the
// camera back behind it (not still within catching distance), and it runs on for a while with
// nobody touching anything.
TEST_F(TwistInPlayTest, ARevivedRunnerCaughtByTheCameraRunsOnWithNoInput) {
    Load({1280, 720});
    RunUntil([] { return Hub().GameStarted(); }, "the run starts");
    RunUntil([] { return Hub().player->CanRun(); }, "the runner sets off");
    RunUntil([] { return Hub().player->IsDead(); }, "the camera catches the runner standing at a wall");
    // Taken before the revive, as the mark that the runner's later positions are measured against.
    const float caughtAt = Need("Runner").WorldPosition().z;
    RunUntil([] { return Hub().EndGamePopupsShown() == 1; }, "the offer of a revive");

    Hub().RevivePlayer();  // what the countdown's end raises
    const Node& runner = Need("Runner");
    EXPECT_GE(runner.WorldPosition().z, caughtAt);
    // The test above sees this gap shrink below 5.5 by the catch, so more than 10 leaves the
    // camera clearly out of reach again.
    EXPECT_GT(runner.WorldPosition().z - Need("CameraRig").WorldPosition().z, 10.0f) << "the camera is back behind";
    for (int frame = 0; frame < 60 * 2; ++frame) {
        app->Frame();
        ASSERT_FALSE(Hub().player->IsDead()) << "down again " << frame << " frames after the revive";
    }
    EXPECT_GT(runner.WorldPosition().z, caughtAt + 5.0f) << "and running";
    // Still the one offer from the first catch: the revived run has not ended a second time.
    EXPECT_EQ(Hub().EndGamePopupsShown(), 1);
}

// The runner at its feet and head, and, once it is in view, the wall the tutorial stops it at.
struct Watched {
    const char* what;
    glm::vec3 world;
};

TEST_F(TwistInPlayTest, TheTutorialCardsNeverCoverTheRunnerOrTheWallAndTheTwistPromptStaysUntilTheTwist) {
    for (const glm::ivec2 window : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        // Cleared inside the loop because the first window plays through tutorial steps, and the
        // second must start from the beginning as well.
        SetTwistTutorialPassed(false);
        Load(window);
        Node& runner = Need("Runner");
        const Node& wall = Need("Track/Content/TutorialChunk2/Block0/Wall");
        // Works out the points anew on each call, since the runner moves between one check and the
        // next.
        const auto watched = [&] {
            const glm::vec3 feet = runner.WorldPosition();
            // The wall's position is its middle: 0.75 towards the runner gives its front face, and
            // 0.75 down and up from there give its foot and top.
            const glm::vec3 front = wall.WorldPosition() + glm::vec3(0.0f, 0.0f, -0.75f);
            return std::vector<Watched>{{"the runner's feet", feet},
                                        {"the runner's head", feet + glm::vec3(0.0f, 1.2f, 0.0f)},
                                        {"the wall's foot", front + glm::vec3(0.0f, -0.75f, 0.0f)},
                                        {"the wall's top", front + glm::vec3(0.0f, 0.75f, 0.0f)}};
        };
        const auto expectClear = [&](const char* card, const char* when) {
            app->RunFrames(2);  // laid out
            for (const Watched& w : watched()) {
                EXPECT_FALSE(Covers(card, w.world)) << card << " covers " << w.what << " " << when;
            }
        };
        auto& messages = *Need("Canvas/Safe/Hint").GetComponent<UI::HintCard>();
        // The first three messages: the run, the wall ahead, how to twist.
        for (int step = 1; step <= 3; ++step) {
            RunUntil([&] { return messages.Shown(); }, "a message");
            expectClear("Canvas/Safe/Hint/Card", ("at message " + std::to_string(step)).c_str());
            if (step == 3) {
                // With a keyboard the desktop wording has to be chosen over the plain
                // FutureTwistTutorial3.
                EXPECT_EQ(messages.Text().Text(), LocalizationManager::GetPhrase(EPhrase::FutureTwistTutorial3Desktop));
            }
            app->RunFrames(65);  // past the moment a message may not yet be dismissed
            Press(engine::Key::Space);
            ASSERT_FALSE(messages.Shown()) << "Space dismisses message " << step;
        }
        const char* prompt = "Canvas/TwistHint/Hint/Card";
        const auto promptText = [&] { return Need("Canvas/TwistHint/Hint/Card/Text").GetComponent<engine::Label>()->Text(); };
        RunUntil([&] { return !Hub().player->IsRunning(); }, "the runner stops at the wall");
        EXPECT_EQ(promptText(), LocalizationManager::GetPhrase(EPhrase::FutureTwistGetReady));
        expectClear(prompt, "while the step waits for its first tap");
        Press(engine::Key::Space);  // readies the step, twists nothing
        EXPECT_FALSE(Hub().platformGenerator->AnyRotating());
        // Five seconds with no input, to show that the prompt waits for the twist and does not
        // time out.
        app->RunFrames(60 * 5);
        ASSERT_TRUE(Need(prompt).ActiveInTree()) << "the prompt is still there";
        EXPECT_EQ(promptText(), LocalizationManager::GetPhrase(EPhrase::FutureTwistTwistNowDesktop));
        expectClear(prompt, "while it asks for the twist");
        Press(engine::Key::Space);
        EXPECT_TRUE(Hub().platformGenerator->AnyRotating()) << "the next press twists";
        // Both conditions are needed, since the step is done only when the turn has ended and the
        // runner is moving again.
        RunUntil([&] { return Hub().player->IsRunning() && !Hub().platformGenerator->AnyRotating(); }, "the runner sets off");
        app->Frame();
        EXPECT_FALSE(Need(prompt).ActiveInTree()) << "and the prompt goes with the step done";
    }
}

// In landscape the cards (the messages' and the twist prompt's are built alike) stand beside the
// track, short and wide: every hint, in either language, reads in one or two lines at a readable
// size (a narrow card wrapped them to four, the last a stray word).
TEST_F(TwistInPlayTest, EveryTutorialHintReadsInOneOrTwoLinesInLandscape) {
    SetTwistTutorialPassed(false);
    Load({1280, 720});
    auto& card = *Need("Canvas/Safe/Hint").GetComponent<UI::HintCard>();
    const engine::Label& text = card.Text();
    // Text that does not fit is shrunk, which would hide extra lines from a plain height check.
    // Scaling back undoes that: 40 high at a shown size of 20 on a card set to 25 counts as 50.
    const auto laidOut = [&](const std::string& hint) {
        card.Show(hint);
        app->RunFrames(2);
        return text.TextSize().y * text.FontSize() / text.ShownFontSize();  // at the card's own font size
    };
    // A text too short to wrap serves as the measure of one line. A height of 0 would make the
    // limit below meaningless, hence the assertion.
    const float oneLine = laidOut("Go!");
    ASSERT_GT(oneLine, 0.0f);
    for (const ELanguage language : {ELanguage::English, ELanguage::Spanish}) {
        LocalizationManager::SetLanguage(language);
        for (const EPhrase phrase :
             {EPhrase::FutureTwistTutorial1, EPhrase::FutureTwistTutorial2, EPhrase::FutureTwistTutorial3,
              EPhrase::FutureTwistTutorial3Desktop, EPhrase::FutureTwistTutorial4, EPhrase::FutureTwistTutorial5,
              EPhrase::FutureTwistTutorial6, EPhrase::FutureTwistGetReady, EPhrase::FutureTwistTwistNowDesktop}) {
            const std::string hint = LocalizationManager::GetPhrase(phrase);
            SCOPED_TRACE(hint);
            // The limit lies between two and three lines: two pass with some room for line
            // spacing, three do not.
            EXPECT_LE(laidOut(hint), 2.5f * oneLine);
            // Reads the size left by the laidOut call just above, so the two checks must stay in
            // this order.
            EXPECT_GE(text.ShownFontSize(), 0.75f * text.FontSize()) << "shrunk too far to read";
        }
    }
}

}  // namespace
