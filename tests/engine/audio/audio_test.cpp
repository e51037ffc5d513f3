// Sound: clip decoding and loading by path, source states and their timing on the silent backend
// and on a device (OpenAL's null driver under ctest), the voice pool and the muted fallback.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/worker_pool.h"
#include "support/devices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::App;
using engine::AppOptions;
using engine::AudioSource;
using engine::AudioSystem;

// Tests never reach a real sound card: OpenAL's silent driver, unless the caller chose one.
const bool kNullDriver = ::setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// A 16-bit PCM WAV of `frames` frames of a quiet tone.
std::vector<std::uint8_t> MakeWav(int channels, int rate, int frames) {
    // Every number goes out low byte first, whatever the host's byte order, because RIFF files are
    // little-endian.
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    // Two bytes per sample: 800 mono frames give 1600 data bytes.
    const auto dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field. What remains is 4 bytes for "WAVE", 24
    // for the format chunk and 8 for the data chunk's header, 36 in all, plus the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    // The format chunk has a 16-byte body: format 1 (PCM), channels, frames per second, bytes per
    // second, bytes per frame and bits per sample. The byte rate and frame size must agree with
    // the channel count.
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int i = 0; i < frames * channels; ++i) {
        // The value passes through a signed type first, since converting a negative double
        // straight to an unsigned integer is undefined.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(1000.0 * std::sin(i * 0.1))));
    }
    return out;
}

// A folder that exists as long as the object does and is deleted with its contents. Paths taken
// from it are of no use after that.
class TempDir {
public:
    TempDir() : _path(std::filesystem::temp_directory_path() / ("pt_audio_" + std::to_string(::getpid()) + "_" + std::to_string(++_n))) {
        std::filesystem::create_directories(_path);
    }
    ~TempDir() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& Path() const { return _path; }
    // Creates the folders in between, so a name such as "Audio/SFX/Click.wav" works. The stream
    // closes on return, which leaves the file complete for the next load.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::create_directories((_path / name).parent_path());
        std::ofstream out(_path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    // Counts the folders made in this process, so that a test can hold two at once, as the lookup
    // test does with dir and generated.
    static inline int _n = 0;
    std::filesystem::path _path;
};

TEST(AudioClip, DecodesWavLayouts) {
    const auto mono = engine::DecodeWav("m", MakeWav(1, 22050, 11025));
    EXPECT_EQ(mono->Channels(), 1);
    EXPECT_EQ(mono->SampleRate(), 22050);
    // 11025 frames at 22050 per second last half a second.
    EXPECT_DOUBLE_EQ(mono->Length(), 0.5);
    const auto stereo = engine::DecodeWav("s", MakeWav(2, 44100, 4410));
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->FrameCount(), 4410u);
    EXPECT_NEAR(stereo->Length(), 0.1, 1e-9);
}

TEST(AudioClip, RefusesBrokenData) {
    std::vector<std::uint8_t> truncated = MakeWav(1, 8000, 100);
    truncated.resize(30);  // ends inside the format chunk
    std::vector<std::uint8_t> sixChannels = MakeWav(1, 8000, 60);
    // Byte 22 is the low byte of the channel count: 12 bytes of RIFF header, 8 of chunk header and
    // 2 of format number come before it.
    sixChannels[22] = 6;
    const std::vector<std::uint8_t> garbage(64, 0x5a);
    // The opening "OggS" is right but no usable page follows, so checking the signature alone
    // would not be enough to refuse it.
    const std::vector<std::uint8_t> notVorbis = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_THROW(engine::DecodeWav("t", truncated), std::runtime_error);
    EXPECT_THROW(engine::DecodeWav("c", sixChannels), std::runtime_error);
    EXPECT_THROW(engine::DecodeWav("g", garbage), std::runtime_error);
    EXPECT_THROW(engine::DecodeOggVorbis("o", notVorbis), std::runtime_error);
    EXPECT_THROW(engine::DecodeOggVorbis("e", {}), std::runtime_error);
}

// The members depend on their order. The app must exist before the audio system is added to it and
// the source is created in its scene, and dir is declared first so that its folder is deleted only
// after the app has gone.
class SilentAudio : public ::testing::Test {
protected:
    TempDir dir;
    App app{AppOptions{.headless = true}};
    AudioSystem& audio = app.AddSubsystem(std::make_unique<AudioSystem>(true));
    AudioSource& source = engine::Scenes::Active().CreateNode("Speaker").AddComponent<AudioSource>();

    SilentAudio() { audio.SetAssetsDir(dir.Path()); }

    // A clip of exactly `frames` headless frames.
    engine::ClipPtr FramesLong(int frames) {
        // One sample per frame: at 60 samples a second each lasts 1/60 s, the length of a headless
        // frame. 30 samples thus play for 30 frames, or 0.5 s.
        return std::make_shared<engine::AudioClip>("c", 1, 60, std::vector<std::int16_t>(static_cast<std::size_t>(frames)));
    }
    // Frames run until the source stops, up to `limit`.
    int FramesUntilStopped(int limit) {
        // A result equal to the limit can mean that the source is still playing, so callers pass a
        // limit well above the count they expect.
        int n = 0;
        while (source.IsPlaying() && n < limit) {
            app.Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(SilentAudio, LoadsByPathWithOrWithoutExtensionAndCaches) {
    dir.Write("Audio/SFX/Click.wav", MakeWav(1, 8000, 800));
    const engine::ClipPtr a = audio.LoadClip("Audio/SFX/Click");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "Click");
    EXPECT_NEAR(a->Length(), 0.1, 1e-9);
    // Compares pointers, so a second decode of the same file would fail here even with equal
    // samples.
    EXPECT_EQ(audio.LoadClip("Audio/SFX/Click.wav"), a) << "one clip per file";
    EXPECT_EQ(audio.LoadClip((dir.Path() / "Audio/SFX/Click").string()), a) << "absolute paths too";
}

TEST_F(SilentAudio, MissingOrBrokenClipsLogAndGiveNothing) {
    dir.Write("Bad.wav", std::vector<std::uint8_t>(40, 1));
    dir.Write("Fake.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});
    const engine::log::Capture capture;
    EXPECT_EQ(audio.LoadClip("Nope"), nullptr);
    EXPECT_EQ(audio.LoadClip("Bad"), nullptr);
    EXPECT_EQ(audio.LoadClip("Fake"), nullptr);
    EXPECT_EQ(audio.LoadClip(""), nullptr);
    EXPECT_EQ(capture.Count("[Audio] No clip at 'Nope'", engine::log::Level::Error), 1u);
    // Only Bad.wav and Fake.ogg reach a decoder. The missing clip has its own message, and the
    // empty path adds to neither count.
    EXPECT_EQ(capture.Count("[Audio] Cannot decode clip", engine::log::Level::Error), 2u);
}

TEST_F(SilentAudio, ClipsAreLookedUpInTheAssetsFolderThenTheGeneratedOne) {
    const TempDir generated;
    audio.SetGeneratedAssetsDir(generated.Path());
    // The same name exists in both folders, so the folder of the path found shows which one was
    // searched first.
    dir.Write("Audio/Both.wav", MakeWav(1, 8000, 800));
    generated.Write("Audio/Both.wav", MakeWav(1, 8000, 1600));
    generated.Write("Audio/Generated.wav", MakeWav(1, 8000, 400));
    struct Case {
        const char* path;
        const TempDir* from;  // nullptr: found nowhere
    };
    const Case cases[] = {{"Audio/Both", &dir}, {"Audio/Generated", &generated}, {"Audio/Nowhere", nullptr}};
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> found = audio.ResolveClip(c.path);
        if (c.from == nullptr) {
            EXPECT_FALSE(found) << c.path;
            EXPECT_FALSE(audio.LoadClipAsync(c.path)) << c.path << ": no file, no load";
            continue;
        }
        ASSERT_TRUE(found) << c.path;
        // The path found looks like <folder>/Audio/Both.wav, so two steps up give the folder it
        // came from.
        EXPECT_EQ(found->parent_path().parent_path(), c.from->Path()) << c.path;
    }
    audio.SetGeneratedAssetsDir({});
    EXPECT_FALSE(audio.ResolveClip("Audio/Generated")) << "an empty generated folder searches the assets folder alone";
}

TEST_F(SilentAudio, AsyncLoadsDecodeOnAWorkerAndCanBeRemembered) {
    dir.Write("Audio/Loop.wav", MakeWav(2, 8000, 8000));
    std::optional<engine::Task<engine::ClipPtr>> load = audio.LoadClipAsync("Audio/Loop");
    ASSERT_TRUE(load);
    // Once the pool is idle the task must be done, without a frame having been run to finish it.
    engine::WorkerPool::Shared().WaitIdle();
    ASSERT_TRUE(load->IsDone());
    const engine::ClipPtr clip = load->Result();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    audio.Remember("Audio/Loop", clip);
    // With the file deleted, the next LoadClip can only succeed from what Remember stored.
    std::filesystem::remove(dir.Path() / "Audio/Loop.wav");
    EXPECT_EQ(audio.LoadClip("Audio/Loop"), clip) << "a remembered clip is answered without the file";
    const std::optional<engine::Task<engine::ClipPtr>> again = audio.LoadClipAsync("Audio/Loop");
    // LoadClipAsync wants a file even for a remembered clip. An empty result therefore does not
    // mean the clip is unavailable; LoadClip may still have it.
    EXPECT_FALSE(again) << "the file is gone, so nothing to load";
}

TEST_F(SilentAudio, DecodesOggMadeByTheEncoder) {
    dir.Write("tone.wav", MakeWav(1, 22050, 22050));
    // The two names differ in case, so on a case-sensitive file system "Tone" matches the encoded
    // file and not the WAV it was made from. The quotes keep a folder name with spaces in one
    // piece.
    const std::string cmd = "oggenc -Q -o '" + (dir.Path() / "Tone.ogg").string() + "' '" + (dir.Path() / "tone.wav").string() + "' 2>/dev/null";
    // The lookup comes first, so the encoder is not started where it is not installed.
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0 || std::system(cmd.c_str()) != 0) {
        PT_NEEDS("oggenc (vorbis-tools) is not installed");
    }
    const engine::ClipPtr clip = audio.LoadClip("Tone");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_NEAR(clip->Length(), 1.0, 0.01);
}

TEST_F(SilentAudio, PlaysForTheClipsLengthInFrames) {
    source.SetClip(FramesLong(30));  // half a second
    EXPECT_DOUBLE_EQ(source.ClipLength(), 0.5);
    app.Frame();
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // 0.5 s at 1/60 s per frame is 30 frames. The limit of 100 only ends the loop if the source
    // never stops.
    EXPECT_EQ(FramesUntilStopped(100), 30);
    EXPECT_FALSE(source.IsPaused());
    // Running out puts the position back to the start rather than leaving it at the clip's end.
    EXPECT_DOUBLE_EQ(source.Time(), 0.0);
}

TEST_F(SilentAudio, PauseHoldsThePositionAndResumeGoesOn) {
    source.SetClip(FramesLong(30));
    source.Play();
    app.RunFrames(10);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    EXPECT_NEAR(source.Time(), 10.0 / 60.0, 1e-9);
    // Far more frames than the whole clip lasts, so a position that crept on during the pause
    // would reach the end.
    app.RunFrames(100);
    EXPECT_TRUE(source.IsPaused()) << "a paused clip never runs out";
    source.Resume();
    // 10 of the 30 frames were played before the pause, which leaves 20.
    EXPECT_EQ(FramesUntilStopped(100), 20);
}

TEST_F(SilentAudio, RewindKeepsTheStateAndStopGoesBackToTheStart) {
    source.SetClip(FramesLong(30));
    source.Play();
    app.RunFrames(20);
    source.Rewind();
    EXPECT_TRUE(source.IsPlaying());
    // Had the rewind been ignored, only 10 frames would be left after the 20 already played.
    EXPECT_EQ(FramesUntilStopped(100), 30) << "rewound while playing: the whole clip again";
    source.Rewind();
    EXPECT_FALSE(source.IsPlaying()) << "rewinding a stopped source does not start it";
    source.Play();
    app.RunFrames(5);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsPaused());
    source.Resume();
    EXPECT_FALSE(source.IsPlaying()) << "resume only continues a paused source";
}

TEST_F(SilentAudio, LoopingPlaysUntilStoppedAndTurningLoopOffFinishesThePass) {
    source.SetClip(FramesLong(30));
    source.SetLoop(true);
    source.Play();
    app.RunFrames(75);
    EXPECT_TRUE(source.IsPlaying());
    // 75 frames are two passes of 30 and 15 frames of a third, so the position is 15/60 = 0.25 s
    // and not the total time played.
    EXPECT_NEAR(source.Time(), 15.0 / 60.0, 1e-9);
    source.SetLoop(false);
    // With looping off the pass under way still plays to its end: 30 - 15 = 15 frames.
    EXPECT_EQ(FramesUntilStopped(100), 15);
}

TEST_F(SilentAudio, TimeScaleDoesNotStretchPlayingSound) {
    source.SetClip(FramesLong(30));
    // At scale 0 scaled time stands still, so a source that followed it would never finish.
    engine::Time::SetTimeScale(0.0f);
    source.Play();
    EXPECT_EQ(FramesUntilStopped(100), 30);
    // The scale is static, so it is put back for tests that run later in the same process.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(SilentAudio, NoClipAndDisablingAreSafe) {
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "nothing to play";
    EXPECT_DOUBLE_EQ(source.ClipLength(), 0.0);
    source.SetClip(FramesLong(30));
    source.Play();
    source.GetNode().SetActive(false);
    EXPECT_FALSE(source.IsPlaying()) << "a source that goes inactive stops";
    source.GetNode().SetActive(true);
    source.Play();
    source.SetClip(FramesLong(60));
    EXPECT_FALSE(source.IsPlaying()) << "a new clip stops the old one";
    // Volume is clamped to the range 0 to 1 when set, so 3 reads back as 1 and -1 as 0.
    source.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 0.0f);
}

TEST_F(SilentAudio, ManySourcesPlayAtOnce) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 300; ++i) {
        // The lengths cycle through 10 to 14 frames, 60 sources of each. After 10 frames the 60
        // shortest have ended and 240 play on.
        auto& s = engine::Scenes::Active().CreateNode("S").AddComponent<AudioSource>(
            engine::AudioSourceDef{.clip = FramesLong(10 + i % 5), .spatial = i % 2 == 0});
        s.Play();
        sources.push_back(&s);
    }
    app.RunFrames(10);
    int playing = 0;
    for (const AudioSource* s : sources) playing += s->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 240) << "those longer than 10 frames still play";
}

// The device backend: OpenAL's null driver plays without a sound card.
class DeviceAudio : public ::testing::Test {
protected:
    App app{AppOptions{}};
    // Built ahead of being handed to the app, so that SetUp can first ask whether a device opened.
    std::unique_ptr<AudioSystem> owned = std::make_unique<AudioSystem>(false);
    // Stays valid when owned is moved into the app, as the move passes on the pointer and leaves
    // the object where it is. It must be declared after owned.
    AudioSystem& audio = *owned;

    void SetUp() override {
        if (!audio.HasDevice()) {
            PT_NEEDS("OpenAL's null driver did not open");
        }
        app.AddSubsystem(std::move(owned));
    }
};

TEST_F(DeviceAudio, SourcesKeepTheSameStatesAndPoolTheirVoices) {
    const auto clip = engine::DecodeWav("c", MakeWav(2, 8000, 8000));  // stereo, one second
    engine::Node& listener = engine::Scenes::Active().CreateNode("Ears");
    listener.AddComponent<engine::AudioListener>();
    std::vector<AudioSource*> sources;
    // Each source has its own position along x, and every other one is spatial, so both kinds
    // compete for voices.
    for (int i = 0; i < 400; ++i) {  // more than the device's voices
        auto& s = engine::Scenes::Active().CreateNode("S").AddComponent<AudioSource>(
            engine::AudioSourceDef{.clip = clip, .spatial = i % 2 == 1});
        s.GetNode().SetLocalPosition({static_cast<float>(i), 0, 3});
        sources.push_back(&s);
    }
    for (int round = 0; round < 3; ++round) {  // play, then stop: voices come back to the pool
        for (AudioSource* s : sources) s->Play();
        app.Frame();
        // A source must report that it plays even when there are more sources than voices.
        for (const AudioSource* s : sources) ASSERT_TRUE(s->IsPlaying());
        sources[0]->Pause();
        EXPECT_TRUE(sources[0]->IsPaused());
        sources[0]->Resume();
        // Switching a spatial source to 2D in the middle of a clip must not stop it.
        sources[1]->SetSpatial(false);
        EXPECT_TRUE(sources[1]->IsPlaying());
        for (AudioSource* s : sources) s->Stop();
        app.Frame();
    }
}

// What a listener hears, mixed into memory by the loopback device.
struct Heard {
    // Sums of squared samples, a measure of each ear's energy. They grow with the length of the
    // mix, so only the ratio between the two means anything.
    double left = 0;
    double right = 0;
};

// Builds a scene with one listener and one looping tone, renders a short mix and measures each
// channel. Every call has its own App, so no source is left over from the case before. The yaw is
// in degrees.
Heard Listen(const glm::vec3& source, float listenerYaw, bool spatial) {
    App app{AppOptions{.headless = true}};
    auto& audio = app.AddSubsystem(AudioSystem::MakeLoopback(44100));
    std::vector<std::int16_t> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // A 440 Hz tone lasting one second holds a whole number of cycles, so the loop joins up
        // without a click.
        tone[i] = static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(i) * 2.0 * 3.14159265 * 440.0 / 44100.0));
    }
    engine::Node& ears = engine::Scenes::Active().CreateNode("Ears");
    ears.AddComponent<engine::AudioListener>();
    ears.SetLocalEulerAngles({0, listenerYaw, 0});
    engine::Node& speaker = engine::Scenes::Active().CreateNode("Speaker");
    speaker.SetLocalPosition(source);
    auto& s = speaker.AddComponent<AudioSource>(engine::AudioSourceDef{
        .clip = std::make_shared<engine::AudioClip>("tone", 1, 44100, std::move(tone)), .loop = true, .spatial = spatial});
    s.Play();
    app.Frame();  // places the listener and the source
    // 8192 stereo frames, about 0.19 s at 44100 Hz, with left and right samples alternating.
    std::vector<std::int16_t> mix(2 * 8192);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a Heard.
    EXPECT_TRUE(audio.RenderLoopback(mix));
    Heard h;
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
        h.left += static_cast<double>(mix[i]) * mix[i];
        h.right += static_cast<double>(mix[i + 1]) * mix[i + 1];
    }
    return h;
}

TEST(AudioLoopback, SourcesArePlacedRelativeToTheListener) {
    enum class Side { Left, Right, Centre };
    struct Case {
        const char* name;
        glm::vec3 source;
        float yaw;
        bool spatial;
        Side louder;
    };
    // Unturned, the listener faces +z with +x on its right. A yaw of 90 turns it to face +x, which
    // puts a source at +z on its left; at 180 left and right change places.
    const Case cases[] = {
        {"to the right", {5, 0, 0}, 0, true, Side::Right},
        {"to the left", {-5, 0, 0}, 0, true, Side::Left},
        {"right of the world, listener turned round", {5, 0, 0}, 180, true, Side::Left},
        {"listener turned right: the source ahead is on its left", {0, 0, 5}, 90, true, Side::Left},
        {"ahead", {0, 0, 5}, 0, true, Side::Centre},
        {"2D ignores the position", {5, 0, 0}, 0, false, Side::Centre},
    };
    for (const Case& c : cases) {
        const Heard h = Listen(c.source, c.yaw, c.spatial);
        // Ends the test on silence, where the centre case would otherwise divide zero by zero.
        ASSERT_GT(h.left + h.right, 0.0) << c.name << ": silence";
        switch (c.louder) {
            // A side counts as louder only with more than twice the other's energy, while a
            // centred source may differ by 5 percent.
            case Side::Right: EXPECT_GT(h.right, 2 * h.left) << c.name; break;
            case Side::Left: EXPECT_GT(h.left, 2 * h.right) << c.name; break;
            case Side::Centre: EXPECT_NEAR(h.left / h.right, 1.0, 0.05) << c.name; break;
        }
    }
}

TEST(AudioFallback, NoDeviceRunsMutedAndSaysSoOnce) {
    const char* old = std::getenv("ALSOFT_DRIVERS");
    // Copied before the variable is changed, since setenv can invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    const engine::log::Capture capture;
    bool muted = false;
    {
        App app{AppOptions{}};
        auto& audio = app.AddSubsystem(std::make_unique<AudioSystem>(false));
        // Noted in an outer variable, because the audio system goes away with its App at the end
        // of the block.
        muted = !audio.HasDevice();
        auto& s = engine::Scenes::Active().CreateNode("S").AddComponent<AudioSource>(engine::AudioSourceDef{
            .clip = std::make_shared<engine::AudioClip>("c", 1, 60, std::vector<std::int16_t>(6))});
        s.Play();
        EXPECT_TRUE(s.IsPlaying()) << "muted sources keep their timing";
    }
    {
        // A second audio system in the same process, there to show that the warning is not given
        // again: the count below covers both.
        App app{AppOptions{}};
        app.AddSubsystem(std::make_unique<AudioSystem>(false));
    }
    // Restored ahead of the skip and the last check, so the environment is put back whichever way
    // the test ends. A variable that was not set is removed rather than left empty.
    if (old) {
        ::setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    } else {
        ::unsetenv("ALSOFT_DRIVERS");
    }
    if (!muted) {
        GTEST_SKIP() << "OpenAL read its drivers earlier in this process; ctest runs this test alone";
    }
    EXPECT_EQ(capture.Count("[Audio] No sound device could be opened; the game runs muted", engine::log::Level::Warning), 1u);
}

}  // namespace
