/*
 * Writes a small clip to disk with the engine's own encoder, then reads it back through the
 * decoder and the player. The fixture makes the clip before each test and removes its folder
 * afterwards, so the expected sizes, times and colours all follow from the track built there.
 * Playback is checked against the headless app's virtual clock and again with a GL renderer, where
 * pictures are really shown. Unreadable files must make the decoder throw, while the player
 * reports the same failure through its error text.
 */
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/gl_renderer.h"
#include "engine/video/video_file.h"
#include "engine/video/video_player.h"
#include "support/devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::App;
using engine::AppOptions;
using engine::VideoPlayer;

// A clip of 12 pictures at 12 per second, 32x24: the first half red, the second blue, one second
// of stereo sound.
class VideoClip : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pt_video_" + std::to_string(::getpid()));
    // Built from `dir`, so it must stay declared after it: members initialise in declaration
    // order.
    fs::path clip = dir / "clip.mkv";

    VideoClip() {
        fs::create_directories(dir);
        engine::VideoTrack track{.width = 32, .height = 24, .frameRate = 12, .frameCount = 12};
        track.drawFrame = [](int index, std::uint32_t* rgba) {
            // Pixels hold red in the low byte and blue in bits 16 to 23, so 0xff0000ff is opaque
            // red. The fill length must match the track's width times height.
            std::fill(rgba, rgba + 32 * 24, index < 6 ? 0xff0000ffu : 0xffff0000u);
        };
        // Interleaved stereo: 2 x 44100 values are 44100 frames, one second at 44100 Hz.
        track.samples.assign(2 * 44100, 1000);
        engine::WriteVideo(clip, track);
    }
    ~VideoClip() override { fs::remove_all(dir); }
};

TEST_F(VideoClip, DecodesEveryPictureAtItsSizeAndTheSoundTrack) {
    engine::VideoDecoder decoder(clip);
    EXPECT_EQ(decoder.Width(), 32);
    EXPECT_EQ(decoder.Height(), 24);
    EXPECT_DOUBLE_EQ(decoder.FrameRate(), 12.0);
    EXPECT_NEAR(decoder.Duration(), 1.0, 0.1);
    std::vector<std::uint32_t> pixels(32 * 24);
    std::vector<double> times;
    std::vector<std::uint32_t> centres;
    while (auto at = decoder.NextFrame(pixels.data())) {
        times.push_back(*at);
        // Row 12, column 16: the middle of the picture, away from its edges.
        centres.push_back(pixels[12 * 32 + 16]);
    }
    ASSERT_EQ(times.size(), 12u);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], static_cast<double>(i) / 12.0, 1e-3);
    // Lossy, so only the strong channel is checked.
    EXPECT_GT(centres[0] & 0xff, 200u);
    EXPECT_GT((centres[11] >> 16) & 0xff, 200u);
    EXPECT_FALSE(decoder.NextFrame(pixels.data()));

    // The pictures have been read to the end by now, so decoding the sound must not depend on
    // where they stopped.
    const engine::ClipPtr sound = decoder.DecodeAudio();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Channels(), 2);
    EXPECT_EQ(sound->SampleRate(), 44100);
    EXPECT_EQ(sound->FrameCount(), 44100u);
}

TEST_F(VideoClip, HeadlessPlayerEndsOnTimeAndOnce) {
    App app{AppOptions{.headless = true}};
    engine::Node& node = engine::Scenes::Active().CreateNode("Splash");
    auto& source = node.AddComponent<engine::AudioSource>();
    auto& player = node.AddComponent<VideoPlayer>(clip);
    int ends = 0;
    player.onFinished = [&] { ++ends; };
    ASSERT_TRUE(player.Prepare());
    ASSERT_TRUE(source.Clip());
    EXPECT_EQ(player.GetTexture()->Width(), 32);
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    app.RunFrames(50);  // 50/60 s of the virtual clock
    EXPECT_TRUE(player.IsPlaying());
    // 65 frames in all, about 1.08 s, which is just past the one-second clip.
    app.RunFrames(15);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.Finished());
    player.Play();  // once only
    // 70 frames outlast the clip, so a second playback would have raised `ends` to 2.
    app.RunFrames(70);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.FramesShown(), 0);  // nothing draws, so nothing is decoded
}

TEST_F(VideoClip, WindowedPlayerShowsEveryPicture) {
    App app{AppOptions{}};
    // Only creating the renderer is inside the try, so an exception during playback is not
    // mistaken for a missing GL context.
    try {
        app.AddSubsystem(std::make_unique<engine::GlRenderer>(engine::GlRendererSettings{.size = {64, 64}, .vsync = false}));
    } catch (const std::exception& e) {
        PT_NEEDS("no GL context can be made here: " << e.what());
    }
    auto& player = engine::Scenes::Active().CreateNode("Splash").AddComponent<VideoPlayer>(clip);
    player.Play();
    ASSERT_TRUE(app.RunUntil([&] { return player.Finished(); }, 10000000));
    EXPECT_EQ(player.FramesShown(), 12);
    EXPECT_GT((player.GetTexture()->Pixels()[12 * 32 + 16] >> 16) & 0xff, 200u);
}

TEST_F(VideoClip, MissingOrBrokenFileIsAnErrorNamingIt) {
    const fs::path broken = dir / "broken.mkv";
    std::ofstream(broken) << "not a video at all";
    const fs::path truncated = dir / "truncated.mkv";
    fs::copy_file(clip, truncated);
    // Keeps the first 40 bytes of a real clip, so this file begins correctly and then breaks off,
    // unlike the plain text one.
    fs::resize_file(truncated, 40);
    for (const fs::path& path : {dir / "missing.mkv", broken, truncated}) {
        EXPECT_THROW(engine::VideoDecoder{path}, std::runtime_error) << path;
        App app{AppOptions{.headless = true}};
        auto& player = engine::Scenes::Active().CreateNode("Splash").AddComponent<VideoPlayer>(path);
        EXPECT_FALSE(player.Prepare());
        EXPECT_NE(player.Error().find(path.string()), std::string::npos) << player.Error();
        player.Play();
        EXPECT_FALSE(player.IsPlaying());
    }
}

}  // namespace
