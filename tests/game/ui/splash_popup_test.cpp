// The start-up cover: its hold and fade run on frames (headless: no real time), wait for the
// publisher clip, and it closes once however often it is asked.
#include "game/ui/popups/splash_popup.h"
#include "game/ui/popups/popup_templates.h"
#include "game/ui/popups/popups_controller.h"

#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/log.h"
#include "engine/ui/raw_image.h"
#include "engine/video/video_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using UI::Popups::PopupsController;
using UI::Popups::SplashPopup;

class SplashPopupTest : public uitest::UiFixture {
protected:
    // The templates must be registered before Show can build a popup from its type alone.
    SplashPopupTest() { UI::Popups::RegisterPopupTemplates(); }
    // Removing a folder that was never created is no error, so tests without a clip need no
    // special case.
    ~SplashPopupTest() override { fs::remove_all(dir); }

    // Runs one frame so that the popup has been through its first update before a test uses it.
    SplashPopup& Show() {
        SplashPopup& popup = PopupsController::Instance().Show<SplashPopup>();
        app.RunFrames(1);
        return popup;
    }

    // One second of pictures (12 at 12 per second), no sound.
    fs::path Clip() {
        fs::create_directories(dir);
        engine::VideoTrack track{.width = 16, .height = 16, .frameRate = 12, .frameCount = 12};
        // Fills 16 * 16 = 256 pixels, which must match the track's width and height or the write
        // would leave the picture's bounds.
        track.drawFrame = [](int, std::uint32_t* rgba) { std::fill(rgba, rgba + 16 * 16, 0xff00ff00u); };
        engine::WriteVideo(dir / "clip.mkv", track);
        return dir / "clip.mkv";
    }

    fs::path dir = fs::temp_directory_path() / ("pt_splash_" + std::to_string(::getpid()));
};

// The card is seen whole for its hold, then goes quickly: a slow fade shows it see-through over the
// menu coming in beneath.
TEST_F(SplashPopupTest, CloseHoldsTheCardOpaqueThenFadesQuicklyAndClosesOnce) {
    SplashPopup& popup = Show();
    const engine::Ref<SplashPopup> ref(popup);
    ASSERT_GT(popup.Duration(), 0.0f);
    EXPECT_LE(popup.Duration(), 0.5f);
    const int holdFrames = static_cast<int>(popup.Hold() * 60.0f);
    const int fadeFrames = static_cast<int>(popup.Duration() * 60.0f);
    EXPECT_FLOAT_EQ(popup.Alpha(), 1.0f);
    popup.CloseAsync();
    popup.CloseAsync();  // a second ask starts no second fade
    app.RunFrames(static_cast<std::uint64_t>(holdFrames - 3));
    EXPECT_FLOAT_EQ(popup.Alpha(), 1.0f) << "opaque while the card is held";
    app.RunFrames(static_cast<std::uint64_t>(3 + fadeFrames / 2));
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->Alpha(), 0.2f);
    EXPECT_LT(ref->Alpha(), 0.8f);
    app.RunFrames(static_cast<std::uint64_t>(fadeFrames / 2 + 3));
    EXPECT_FALSE(ref) << "closed at the end of the fade";
}

// The menu came in late (a slow sign-in): the card has been seen, so the fade starts at once.
TEST_F(SplashPopupTest, ACardSeenLongerThanItsHoldFadesAtOnce) {
    SplashPopup& popup = Show();
    app.RunFrames(static_cast<std::uint64_t>(popup.Hold() * 60.0f) + 5);
    popup.CloseAsync();
    app.RunFrames(3);
    EXPECT_LT(popup.Alpha(), 1.0f);
}

TEST_F(SplashPopupTest, AFadeOfNoDurationCompletesAtOnce) {
    engine::Node& node = canvasNode->AddChild("Splash");
    auto& popup = node.AddComponent<SplashPopup>(node.AddChild("Video").AddComponent<engine::RawImage>(), 0.0f, 0.0f);
    int done = 0;
    popup.StartRoutine(popup.FadeOut([&] { ++done; }));
    app.RunFrames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(SplashPopupTest, TheFadeWaitsForTheClipToEnd) {
    SplashPopup& popup = Show();
    popup.PlayVideo(Clip(), 1.0f);
    EXPECT_TRUE(popup.VideoPlaying());
    int done = 0;
    popup.StartRoutine(popup.FadeOut([&] { ++done; }));
    app.RunFrames(50);
    EXPECT_TRUE(popup.VideoPlaying());
    EXPECT_FLOAT_EQ(popup.Alpha(), 1.0f);
    app.RunFrames(12);
    EXPECT_FALSE(popup.VideoPlaying());
    EXPECT_FLOAT_EQ(popup.Alpha(), 1.0f);
    app.RunFrames(static_cast<std::uint64_t>((popup.Hold() + popup.Duration()) * 60.0f) + 2);
    EXPECT_EQ(done, 1);
}

TEST_F(SplashPopupTest, AMissingClipIsLoggedAndTheCoverShowsAtOnce) {
    engine::log::Capture log;
    SplashPopup& popup = Show();
    popup.PlayVideo(dir / "nowhere.mkv", 1.0f);
    EXPECT_FALSE(popup.VideoPlaying());
    EXPECT_EQ(log.Count("nowhere.mkv", engine::log::Level::Error), 1u);
    int done = 0;
    popup.StartRoutine(popup.FadeOut([&] { ++done; }));
    app.RunFrames(static_cast<std::uint64_t>((popup.Hold() + popup.Duration()) * 60.0f) + 2);
    EXPECT_EQ(done, 1);
}

}  // namespace
