// The clips the build generates: every effect, music track and voice line exists where the game
// looks for it, and each one, played through the loopback device, is neither silent nor clipped;
// the music loops run on from their last sample into their first without a click.
#include "audio_test_support.h"

#include "engine/audio/audio_source.h"
#include "engine/storage/paths.h"
#include "game/audio/audio_resources.h"
#include "game/audio/clip_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Audio;

struct Levels {
    double peak = 0;  // of full scale
    double rms = 0;
};

// Plays `clip` once on a 2D source at full volume and measures what the device mixes.
Levels Heard(engine::AudioSystem& audio, const engine::ClipPtr& clip) {
    engine::Node& node = engine::Scenes::Active().CreateNode("Probe");
    auto& source = node.AddComponent<engine::AudioSource>(engine::AudioSourceDef{.clip = clip, .volume = 1.0f});
    source.Play();
    engine::App::Current().Frame();
    std::vector<std::int16_t> mix(2 * (clip->FrameCount() * audio_test::kRate / static_cast<std::size_t>(clip->SampleRate()) + 1024));
    EXPECT_TRUE(audio.RenderLoopback(mix));
    source.Stop();
    engine::Destroy(node);
    Levels l;
    double sum = 0;
    for (const std::int16_t s : mix) {
        l.peak = std::max(l.peak, std::abs(s) / 32768.0);
        sum += static_cast<double>(s) * s;
    }
    l.rms = std::sqrt(sum / static_cast<double>(mix.size())) / 32768.0;
    return l;
}

// The jump from the last frame to the first, against the 99th percentile of steps inside the clip.
std::pair<int, int> SeamAndTypicalStep(const engine::AudioClip& clip) {
    const std::vector<std::int16_t>& s = clip.Samples();
    const auto channels = static_cast<std::size_t>(clip.Channels());
    int seam = 0;
    std::vector<int> steps;
    steps.reserve(s.size());
    for (std::size_t c = 0; c < channels; ++c) {
        seam = std::max(seam, std::abs(s[c] - s[s.size() - channels + c]));
        for (std::size_t i = c + channels; i < s.size(); i += channels) {
            steps.push_back(std::abs(s[i] - s[i - channels]));
        }
    }
    const auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    return {seam, *at};
}

class GeneratedClipsTest : public audio_test::SoundStackTest {
protected:
    void SetUp() override {
        SoundStackTest::SetUp();
        _audio = &_app->AddSubsystem(engine::AudioSystem::MakeLoopback(audio_test::kRate));
        _audio->SetAssetsDir(engine::Paths::AssetsDir());  // the game's own lookup: main assets, then generated
        _report = std::getenv("PT_AUDIO_REPORT") != nullptr;
    }

    // Loads, plays and checks one clip; `path` is its resource path.
    engine::ClipPtr Check(const std::string& path, double minSeconds, double maxSeconds) {
        const engine::ClipPtr clip = _audio->LoadClip(path);
        EXPECT_NE(clip, nullptr) << path << " is missing";
        if (!clip) {
            return nullptr;
        }
        EXPECT_GE(clip->Length(), minSeconds) << path;
        EXPECT_LE(clip->Length(), maxSeconds) << path;
        const Levels l = Heard(*_audio, clip);
        EXPECT_LT(l.peak, 0.99) << path << " clips";
        EXPECT_GT(l.peak, 0.3) << path << " is too quiet";
        EXPECT_GT(l.rms, 0.02) << path << " is nearly silent";
        if (_report) {
            std::printf("%-42s %6.2f s  peak %.2f  rms %.3f\n", path.c_str(), clip->Length(), l.peak, l.rms);
        }
        return clip;
    }

    bool _report = false;
};

TEST_F(GeneratedClipsTest, EveryEffectIsAShortAudibleUnclippedClip) {
    for (const auto& [name, text] : kSfxClipNames) {
        Check(SfxPath(name), 0.03, 2.0);
    }
}

TEST_F(GeneratedClipsTest, EveryVoiceLineIsSpokenInSpanish) {
    for (const auto& [name, text] : kVoiceClipNames) {
        Check(VoicePath(kVoiceLanguage, name), 0.3, 4.0);
    }
}

TEST_F(GeneratedClipsTest, EveryMusicTrackIsALongLoopWithoutASeam) {
    for (const auto& [name, text] : kMusicClipNames) {
        const engine::ClipPtr clip = Check(MusicPath(name), 30.0, 60.0);
        if (!clip) {
            continue;
        }
        const auto [seam, typical] = SeamAndTypicalStep(*clip);
        EXPECT_LE(seam, typical) << MusicPath(name) << ": the loop point jumps more than the music itself does";
        if (_report) {
            std::printf("%-42s seam %d, 99th-percentile step %d\n", MusicPath(name).c_str(), seam, typical);
        }
    }
}

}  // namespace
