#include "engine/app/gallery.h"
#include "engine/audio/audio_clip.h"
#include "engine/input/input.h"
#include "engine/ui/group.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/audio/voice_manager.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/startup/startup_rig.h"

#include <gtest/gtest.h>

namespace {

// Presses the node at `path`, releases it a frame later, then runs `after` frames.
void TapPath(pt::testing::StartupRig& rig, const std::string& path, int after) {
    engine::Node* node = engine::Scenes::FindNode(path);
    ASSERT_NE(node, nullptr) << path;
    const glm::vec2 at = node->GetComponent<engine::UiRect>()->InputPixels();
    engine::Input::InjectPointerDown(at);
    rig.app->Frame();
    engine::Input::InjectPointerUp(at);
    rig.app->RunFrames(static_cast<std::uint64_t>(after));
}

std::string LabelText(std::string_view path) {
    engine::Node* node = engine::Scenes::FindNode(path);
    return node != nullptr && node->GetComponent<engine::Label>() ? node->GetComponent<engine::Label>()->Text() : "<none>";
}

// The plain main screen says who plays and how many coins they have. The engine's gallery and the
// push token line belong to the development tools: a player's menu has neither; with the tools on,
// the gallery opens and its Escape comes straight back to the menu, not through the splash again.
TEST(StartupSceneTest, MainScreenShowsThePlayerAndTheDevelopmentToolsOnlyWhenOn) {
    for (const bool devTools : {false, true}) {
        SCOPED_TRACE(devTools ? "devTools=1" : "a player's menu");
        pt::testing::StartupRig rig;
        rig.Boot({"adConsentAsked=1", devTools ? "devTools=1" : "devTools=0"});  // no consent popup over the screen
        ASSERT_TRUE(rig.RunToMainScene());
        rig.app->RunFrames(2);
        EXPECT_EQ(LabelText("Canvas/Safe/Screens/MainScreen/Player/Coins/Balance"), "0");
        PlayerSavesResource::UserDataManager::AddCoin(1);
        EXPECT_EQ(LabelText("Canvas/Safe/Screens/MainScreen/Player/Coins/Balance"), "1");
        EXPECT_EQ(engine::Scenes::FindNode("Canvas/Safe/Screens/MainScreen/Player/Gallery") != nullptr, devTools);
        EXPECT_EQ(engine::Scenes::FindNode("Canvas/Safe/Screens/MainScreen/TokenLabel") != nullptr, devTools);
        EXPECT_EQ(engine::Scenes::FindNode("PushNotificationsController/TokenLabel"), nullptr) << "not over every screen";
        if (!devTools) continue;

        const auto splash = [] { return engine::Scenes::FindNode("PopupsController/Popups/SplashPopup") != nullptr; };
        ASSERT_TRUE(rig.app->RunUntil([&] { return !splash(); }, 60 * 30));
        TapPath(rig, "Canvas/Safe/Screens/MainScreen/Player/Gallery", 2);
        EXPECT_EQ(engine::Scenes::Active().Name(), engine::kGalleryScene);
        engine::Input::InjectKeyPress(engine::Key::Escape);
        for (int frame = 0; frame < 30 && engine::Scenes::Active().Name() != "MainScene"; ++frame) {
            rig.app->Frame();
            EXPECT_FALSE(splash()) << "the publisher clip again";
        }
        EXPECT_EQ(engine::Scenes::Active().Name(), "MainScene");
        EXPECT_EQ(rig.log.Count("", engine::log::Level::Error), 0U);
    }
}

// Offline there are no leaderboards to open: the button says why instead.
TEST(StartupSceneTest, OfflineTheLeaderboardsButtonShowsTheNoInternetPopup) {
    pt::testing::StartupRig rig;
    rig.Boot({"adConsentAsked=1"}, /*offline=*/true);
    ASSERT_TRUE(rig.RunToMainScene());
    rig.app->RunFrames(2);
    TapPath(rig, "Canvas/Safe/Screens/MainScreen/Stage/Leaderboards", 2);
    // (the popup headers clash with a name the rig's TLS headers declare, so by path)
    engine::Node* popups = engine::Scenes::FindNode("PopupsController/Popups");
    ASSERT_NE(popups, nullptr);
    ASSERT_GT(popups->ChildCount(), 0U);
    EXPECT_EQ(popups->Child(popups->ChildCount() - 1).Name(), "OkayPopup");
}

TEST(StartupSceneTest, OnlineTheLeaderboardsButtonOpensTheLeaderboardsScreen) {
    pt::testing::StartupRig rig;
    rig.Boot({"adConsentAsked=1"});
    ASSERT_TRUE(rig.RunToMainScene());
    rig.app->RunFrames(2);
    TapPath(rig, "Canvas/Safe/Screens/MainScreen/Stage/Leaderboards", 3);
    const engine::Node* screen = engine::Scenes::FindNode("Canvas/Safe/Screens/LeaderboardsScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->ActiveInTree());
    const engine::Node* popups = engine::Scenes::FindNode("PopupsController/Popups");
    for (std::size_t i = 0; popups != nullptr && i < popups->ChildCount(); ++i) {
        EXPECT_NE(popups->Child(i).Name(), "OkayPopup") << "no no-internet popup online";
    }
}

// Each game is reached through the carousel: its card is tapped to the middle, then tapped to play.
TEST(StartupSceneTest, EachGamesCardRemembersTheGameAndLoadsItsScene) {
    const std::string selector = "Canvas/Safe/Screens/MainScreen/Games/GameSelector/";
    const struct {
        EMiniGame game;
        const char* slot;  // where its card stands at first (the saved game is in the middle)
    } cases[] = {{EMiniGame::Run, "Left"}, {EMiniGame::StackJump, "Selected"}, {EMiniGame::FutureTwist, "Right"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.game)));
        pt::testing::StartupRig rig;
        rig.Boot({"adConsentAsked=1"}, /*offline=*/true);
        ASSERT_TRUE(rig.RunToMainScene());
        rig.app->RunFrames(2);
        const std::string card = std::string(ToString(c.game)) + "Card";
        auto tap = [&](const std::string& path) { TapPath(rig, path, 30); };  // 30: the slide is home
        if (std::string(c.slot) != "Selected") tap(selector + c.slot + "/" + card);
        EXPECT_EQ(PlayerSavesResource::UserDataManager::UserSelectedGame(), c.game);
        tap(selector + "Selected/" + card);
        EXPECT_EQ(engine::Scenes::Active().Name(), ToString(c.game));
        EXPECT_TRUE(rig.log.Contains("Play game " + std::string(ToString(c.game))));
    }
}

constexpr std::string_view kConsentPopup = "PopupsController/Popups/AdExperiencePopup";
constexpr std::string_view kSplashPopup = "PopupsController/Popups/SplashPopup";

// The consent popup comes by itself over the main screen of the first start only, once the splash
// (its clip and its fade) is gone.
TEST(StartupSceneTest, ConsentPopupShowsOnTheFirstStartOnlyAfterTheSplash) {
    pt::testing::StartupRig rig;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "second start");
        rig.Boot({}, /*offline=*/true);
        ASSERT_TRUE(rig.RunToMainScene());
        // (The popup headers stay out: this file sees the rig's TLS headers, whose UI type clashes.)
        const auto shown = [] { return engine::Scenes::FindNode(kConsentPopup) != nullptr; };
        const auto splash = [] { return engine::Scenes::FindNode(kSplashPopup) != nullptr; };
        EXPECT_TRUE(splash()) << "the main scene comes in under the splash";
        for (int frame = 0; splash(); ++frame) {
            ASSERT_LT(frame, 60 * 30) << "the splash never ended";
            EXPECT_FALSE(shown()) << "asked over the splash";
            rig.app->Frame();
        }
        rig.app->RunFrames(2);
        EXPECT_EQ(shown(), first);
        engine::Input::InjectKeyPress(engine::Key::Escape);
        rig.app->RunFrames(3);
        EXPECT_FALSE(shown()) << "Escape closes it";
    }
    EXPECT_EQ(PlayerSavesResource::PlayerData::AdExperiencePopupShownCounter(), 1);
}

// Start-up greets the player twice, once as the publisher clip starts and once as the branded cover
// comes into view; the cover then stays whole for its hold and goes in a fraction of a second,
// never lingering see-through over the menu; and the menu's music is back at full level whenever
// the main scene starts (a mini-game leaves it at 0.8).
TEST(StartupSceneTest, GreetingsFrameTheClipTheCoverStaysAndTheMenuMusicIsAtFullLevel) {
    pt::testing::StartupRig rig;
    rig.Boot({"adConsentAsked=1"}, /*offline=*/true);
    std::vector<std::string> lines;
    int coverFrames = 0;
    int seeThroughFrames = 0;
    const auto video = [] { return engine::Scenes::FindNode(std::string(kSplashPopup) + "/Video"); };
    for (int frame = 0; frame < 60 * 60; ++frame) {
        rig.app->Frame();
        const engine::AudioSource* voice = Audio::SoundManager::Voice() ? Audio::SoundManager::Voice()->Source() : nullptr;
        if (voice != nullptr && voice->Clip() && (lines.empty() || lines.back() != voice->Clip()->Name())) {
            lines.push_back(voice->Clip()->Name());
        }
        if (engine::Scenes::FindNode(kSplashPopup) == nullptr) break;
        if (video() != nullptr && video()->ActiveInTree()) continue;
        const auto* fade = engine::Scenes::FindNode(kSplashPopup)->GetComponent<engine::Group>();
        ++(fade == nullptr || fade->Alpha() >= 1.0f ? coverFrames : seeThroughFrames);
    }
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_NE(lines[0].find("Greeting1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Greeting2"), std::string::npos) << lines[1];
    EXPECT_GE(coverFrames, 30 - 1)  // half a second
        << "the cover began to go after " << coverFrames << " frames";
    EXPECT_LE(seeThroughFrames, 20) << "the cover lingered see-through over the menu";

    Audio::SoundManager::Music()->ChangeVolume(0.8f);
    engine::Scenes::Load("MainScene");
    rig.app->RunFrames(3);
    EXPECT_FLOAT_EQ(Audio::SoundManager::Music()->OwnVolume(), 1.0f);
}

constexpr std::string_view kQuitPopup = "PopupsController/Popups/QuitPopup";

// Escape backs out of a screen above the main one first; on the main screen itself it asks to quit.
// Staying is the default: a second Escape and Enter both answer no, and only yes itself quits.
TEST(StartupSceneTest, EscapeOnTheMainScreenAsksToQuit) {
    pt::testing::StartupRig rig;
    rig.Boot({"adConsentAsked=1"}, /*offline=*/true);
    ASSERT_TRUE(rig.RunToMainScene());
    ASSERT_TRUE(rig.app->RunUntil([] { return engine::Scenes::FindNode(kSplashPopup) == nullptr; }, 60 * 30));
    const auto asked = [] { return engine::Scenes::FindNode(kQuitPopup) != nullptr; };
    const auto escape = [&rig] {
        engine::Input::InjectKeyPress(engine::Key::Escape);
        rig.app->RunFrames(40);  // past the popup's scale in or out
    };

    const auto onMain = [] {
        const engine::Node* main = engine::Scenes::FindNode("Canvas/Safe/Screens/MainScreen");
        return main != nullptr && main->ActiveInTree();
    };
    TapPath(rig, "Canvas/Safe/Screens/MainScreen/Stage/Characters", 30);
    ASSERT_FALSE(onMain()) << "the characters are shown";
    escape();
    EXPECT_FALSE(asked()) << "Escape first closes the screen above the main one";
    EXPECT_TRUE(onMain());

    escape();
    EXPECT_TRUE(asked());
    escape();
    EXPECT_FALSE(asked()) << "a second Escape answers no";
    EXPECT_FALSE(rig.app->QuitRequested());

    escape();
    ASSERT_TRUE(asked());
    engine::Input::InjectKeyPress(engine::Key::Enter);
    rig.app->RunFrames(40);
    EXPECT_FALSE(asked()) << "Enter answers no";
    EXPECT_FALSE(rig.app->QuitRequested()) << "an Escape then Enter by accident does not quit";

    escape();
    ASSERT_TRUE(asked());
    TapPath(rig, std::string(kQuitPopup) + "/Window/Panel/Yes", 2);
    EXPECT_TRUE(rig.app->QuitRequested()) << "yes quits";
}

}  // namespace
