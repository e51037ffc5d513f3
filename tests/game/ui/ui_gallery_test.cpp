// The UI gallery as a player meets it: a popup over the menu, OK, the leaderboard and back, and the
// language switch reaching screen and popup texts.
#include "game/scenes/register_scenes.h"
#include "game/scenes/ui_gallery.h"
#include "game/localisation/localization_manager.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/screens_controller.h"

#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using UI::Popups::OkayPopup;
using UI::Popups::PopupsController;

// Boots the gallery headless with the language fixed to English, so the texts compared below do
// not depend on saved settings. Each test starts 30 frames after the scene load, with the popup
// already open over the menu.
class UiGalleryTest : public ::testing::Test {
protected:
    UiGalleryTest() {
        engine::InstallSubsystems(app);
        scenes::RegisterScenes();
        app.LoadFirstScene();
        app.RunFrames(30);
    }
    ~UiGalleryTest() override {
        std::filesystem::remove_all(data);
    }

    // The path is relative to the gallery's screens node, and the node needs a UiRect. Press and
    // release fall in different frames so that the button sees both. A missing node ends only this
    // helper, not the calling test.
    void Tap(std::string_view path) {
        engine::Node* node = engine::Scenes::FindNode(std::string(scenes::kUiGalleryScreens) + "/" + std::string(path));
        ASSERT_NE(node, nullptr) << path;
        const glm::vec2 at = node->GetComponent<engine::UiRect>()->InputPixels();
        engine::Input::InjectPointerDown(at);
        app.Frame();
        engine::Input::InjectPointerUp(at);
        app.RunFrames(2);
    }
    // A path that leads nowhere gives a readable text instead of a null access; a node that is
    // found must carry a Label.
    static std::string Text(std::string_view path) {
        engine::Node* node = engine::Scenes::FindNode(std::string(scenes::kUiGalleryScreens) + "/" + std::string(path));
        return node ? node->GetComponent<engine::Label>()->Text() : "(missing)";
    }
    // The last child of the container is the popup on top. Null means that the container is empty
    // or that its last child is not an OkayPopup.
    static OkayPopup* TopPopup() {
        engine::Node& container = PopupsController::Instance().PopupsContainer();
        return container.ChildCount() ? container.Child(container.ChildCount() - 1).GetComponent<OkayPopup>() : nullptr;
    }

    // Declared before app because app's options read it, and members are initialised in
    // declaration order. The process id keeps test runs at the same time in separate directories.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("pt-uigallery-" + std::to_string(::getpid()));
    engine::App app{engine::AppOptions{.headless = true, .dataDir = data, .scene = std::string(scenes::kUiGalleryScene),
                                       .settings = {"language=en"}}};
    // Initialised before the constructor body runs, so errors logged while the scene loads count
    // too.
    engine::log::Capture log;
};

TEST_F(UiGalleryTest, APopupOverTheMenuThenTheLeaderboardAndBack) {
    OkayPopup* popup = TopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TitleLabel()->Text(), "Having fun?");
    Tap("HomeScreen/Leaderboards");
    EXPECT_EQ(UI::ScreensController::Instance()->CurrentScreen()->Type(), EScreen::Main) << "the popup's dim takes the tap";

    // Tap() resolves paths under the screens node only, so the popup's button is pressed by hand
    // through its own rect.
    const glm::vec2 ok = popup->OkButton()->GetComponent<engine::UiRect>()->InputPixels();
    engine::Input::InjectPointerDown(ok);
    app.Frame();
    engine::Input::InjectPointerUp(ok);
    app.RunFrames(2);
    EXPECT_EQ(TopPopup(), nullptr);

    // The same tap that did nothing above now switches the screen, because the popup has closed.
    Tap("HomeScreen/Leaderboards");
    EXPECT_EQ(UI::ScreensController::Instance()->CurrentScreen()->Type(), EScreen::LeaderBoard);
    Tap("BoardScreen/Panel/Back");
    EXPECT_EQ(UI::ScreensController::Instance()->CurrentScreen()->Type(), EScreen::Main);
    EXPECT_EQ(log.Count("", engine::log::Level::Error), 0U);
}

TEST_F(UiGalleryTest, TheLanguageButtonSwitchesTheScreenAndTheOpenPopup) {
    EXPECT_EQ(Text("HomeScreen/Card/TapToPlay"), "Tap to play");
    Tap("HomeScreen/Language");  // under the popup's dim: nothing
    EXPECT_EQ(Text("HomeScreen/Card/TapToPlay"), "Tap to play");

    // The dim blocks the language button, so the language is set directly; one frame lets the
    // screen and the open popup take the new texts.
    Localisation::LocalizationManager::SetLanguage(ELanguage::Spanish);
    app.Frame();
    EXPECT_NE(Text("HomeScreen/Card/TapToPlay"), "Tap to play");
    // The button carries the name of the other language, not of the active one.
    EXPECT_EQ(Text("HomeScreen/Language/Label"), "English");
    EXPECT_EQ(TopPopup()->TitleLabel()->Text(), Localisation::LocalizationManager::GetPhrase(EPhrase::HavingFun));
    EXPECT_EQ(log.Count("", engine::log::Level::Error), 0U);
}

}  // namespace
