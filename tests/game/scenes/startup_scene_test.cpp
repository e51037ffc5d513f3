#include "engine/app/gallery.h"
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"
#include "game/scenes/register_scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Until the start-up sequence lands, the first screen's one button is the way into the gallery.
TEST(StartupPlaceholderTest, TheGalleryButtonOpensTheGalleryAndEscapeComesBack) {
    const auto data = std::filesystem::temp_directory_path() / ("pt-startup-" + std::to_string(::getpid()));
    engine::App app(engine::AppOptions{.headless = true, .dataDir = data});
    engine::InstallSubsystems(app);
    scenes::RegisterScenes();
    engine::RegisterGalleryScene();
    engine::log::Capture capture;
    app.LoadFirstScene();
    app.RunFrames(2);
    ASSERT_EQ(engine::Scenes::Active().BuildIndex(), 0);

    engine::Node* button = engine::Scenes::FindNode("Canvas/Safe/Card/Gallery");
    ASSERT_NE(button, nullptr);
    const glm::vec2 at = button->GetComponent<engine::UiRect>()->InputPixels();
    engine::Input::InjectPointerDown(at);
    app.Frame();
    engine::Input::InjectPointerUp(at);
    app.RunFrames(2);

    EXPECT_EQ(engine::Scenes::Active().Name(), engine::kGalleryScene);

    engine::Input::InjectKeyPress(engine::Key::Escape);
    app.RunFrames(2);
    EXPECT_EQ(engine::Scenes::Active().BuildIndex(), 0);
    EXPECT_EQ(capture.Count("", engine::log::Level::Error), 0U);
    std::filesystem::remove_all(data);
}

}  // namespace
