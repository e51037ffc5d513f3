#pragma once
// A headless app on OpenAL's loopback device with the sound stack in its scene and clips written by
// the test into a folder of its own, plus level measurements of what the device mixes.

#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/worker_pool.h"
#include "engine/storage/prefs.h"
#include "game/audio/audio_library.h"
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace audio_test {

constexpr int kRate = 44100;

// A 16-bit mono WAV of a sine at `hz`.
inline void WriteTone(const std::filesystem::path& file, double hz, double seconds, double amplitude = 0.5) {
    std::filesystem::create_directories(file.parent_path());
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / kRate))));
    }
}

// Power of one frequency in the left channel of an interleaved stereo mix (Goertzel).
inline double PowerAt(std::span<const std::int16_t> stereo, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0;
    double s2 = 0;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        const double s0 = stereo[i] / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(stereo.size() / 2);
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
}

inline engine::Routine RunThen(engine::Routine routine, bool* done) {
    co_await routine;
    *done = true;
}

class SoundStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        _dir = std::filesystem::temp_directory_path() / ("pt-audio-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_dir / "assets");
        // The preference store belongs to an App, so the app comes first; Start adds the device.
        _app = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
        engine::Prefs::Open(_dir / "prefs.json");
    }
    void TearDown() override {
        engine::Prefs::Close();
        _app.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    // The app, the loopback device on the test's own assets folder, and the sound manager awake.
    void Start() {
        _audio = &_app->AddSubsystem(engine::AudioSystem::MakeLoopback(kRate));
        _audio->SetAssetsDir(_dir / "assets");
        _audio->SetGeneratedAssetsDir({});
        _sound = &engine::Scenes::Active().CreateNode("SoundManager").AddComponent<Audio::SoundManager>();
        _app->Frame();
    }
    void Clip(const std::string& path, double hz, double seconds = 0.5) { WriteTone(_dir / "assets" / (path + ".wav"), hz, seconds); }
    void Preload(ELanguage language = ELanguage::None) {
        bool done = false;
        _sound->StartRoutine(RunThen(Audio::AudioLibrary::Preload(language), &done));
        // Headless frames take no real time: let each worker read land before the next frame.
        ASSERT_TRUE(_app->RunUntil(
                        [&] {
                            engine::WorkerPool::Shared().WaitIdle();
                            return done;
                        },
                        600))
            << "the preload did not finish";
    }
    void Frames(int count) { _app->RunFrames(static_cast<std::uint64_t>(count)); }
    std::vector<std::int16_t> Render(int frames = 4096) {
        std::vector<std::int16_t> mix(2 * static_cast<std::size_t>(frames));
        EXPECT_TRUE(_audio->RenderLoopback(mix));
        return mix;
    }

    std::filesystem::path _dir;
    std::unique_ptr<engine::App> _app;
    engine::AudioSystem* _audio = nullptr;
    Audio::SoundManager* _sound = nullptr;
};

}  // namespace audio_test
