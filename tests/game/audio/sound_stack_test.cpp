// The sound stack: the limit window, music cross-fades heard on the loopback device, the global
// switch, missing clips, and the vibration preference.
#include "audio_test_support.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/audio/button_click_sound_component.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/vibrations_manager.h"
#include "game/audio/voice_manager.h"
#include "game/saves/player_data.h"
#include "platform/device/vibration.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace Audio;
using audio_test::PowerAt;
using audio_test::SoundStackTest;

// The limit counts plays inside a time window, and a dropped play shows itself only as a null
// source. So each step of this test tells a started play from a dropped one by the returned
// pointer.
TEST_F(SoundStackTest, LimitWindowLetsTheFirstAndFiveMoreStartThenDropsUntilItPasses) {
    Clip("Audio/SFX/ButtonPress", 880, 0.05);
    Start();
    Preload();
    Frames(30);  // a quiet period longer than the window

    int started = 0;
    // No frame runs between these seven calls, so they all fall at the same engine time. The play
    // at i = 0 opens the window, i = 1 to 5 fit in it, and i = 6 gets null and adds nothing to the
    // count.
    for (int i = 0; i < 7; ++i) {
        started += AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress) != nullptr;
    }
    EXPECT_EQ(started, 6) << "the first opens the window, five more fit in it";
    // The false in the third argument takes this play out of the limit, so it must return a source
    // even though the window is already full.
    EXPECT_NE(AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress, std::nullopt, false), nullptr)
        << "unlimited plays are never dropped";

    // The two waits fall on either side of the 0.25 s window: 10 / 60 = 0.167 s, then 16 / 60 =
    // 0.267 s. The dropped play between them must not restart the window, or the last play could
    // be dropped too.
    Frames(10);  // 0.17 s: still inside the window
    EXPECT_EQ(AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress), nullptr);
    Frames(6);  // past 0.25 s
    EXPECT_NE(AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress), nullptr) << "a new window opens";
}

TEST_F(SoundStackTest, SwitchingMusicCrossFadesOnTheDevice) {
    // Tones on exact bins of the 4096-frame window the device's mix is measured over.
    const double menuHz = 40.0 * audio_test::kRate / 4096;
    // Forty and ninety-six whole cycles fit in 4096 frames, so neither tone leaks into the bin
    // where the other is measured.
    const double runHz = 96.0 * audio_test::kRate / 4096;
    Clip("Audio/Music/MainMenuMusic", menuHz, 4.0);
    Clip("Audio/Music/RunMusic", runHz, 4.0);
    Start();
    MusicManager& music = *SoundManager::Music();
    // A fade of zero seconds puts the first track at its full volume at once, which gives the
    // later fade a known start of 0.5.
    music.ChangeMusic(0.0f, {MusicClipName::MainMenuMusic});
    Frames(1);
    // Both source pointers are kept by hand, because CurrentSource moves on to the new track as
    // soon as the music changes while the old one is still fading.
    engine::AudioSource* menu = music.CurrentSource();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->Volume(), 0.5f) << "the caller's factor 1 times the master 0.5";

    music.ChangeMusic(1.0f, {MusicClipName::RunMusic});
    engine::AudioSource* run = music.CurrentSource();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run, menu) << "the new track plays on a second source";
    struct Checkpoint {
        int frames;  // frames into the fade
        float menuVolume;
        float runVolume;
    };
    // Headless frames are 1/60 s: the volumes move linearly over the second of the fade.
    const Checkpoint checkpoints[] = {{15, 0.375f, 0.125f}, {30, 0.25f, 0.25f}, {45, 0.125f, 0.375f}, {60, 0.0f, 0.5f}};
    // The checkpoints count frames from the start of the fade, and done turns them into steps: 15
    // - 0, 30 - 15 and so on, 15 frames each time.
    int done = 0;
    // Starts far above any power measured here, so the first comparison passes and the later ones
    // compare with the checkpoint before.
    double lastMenuPower = 1e9;
    for (const Checkpoint& c : checkpoints) {
        Frames(c.frames - done);
        done = c.frames;
        EXPECT_NEAR(menu->Volume(), c.menuVolume, 0.01f) << "after " << c.frames << " frames";
        EXPECT_NEAR(run->Volume(), c.runVolume, 0.01f) << "after " << c.frames << " frames";
        Render();  // the device eases into new gains over its first mix after a change
        const std::vector<std::int16_t> heard = Render();
        const double menuPower = PowerAt(heard, menuHz);
        const double runPower = PowerAt(heard, runHz);
        EXPECT_LT(menuPower, lastMenuPower) << "the old track gets quieter (frame " << c.frames << ")";
        lastMenuPower = menuPower;
        // At frame 30 both volumes are 0.25, so the two powers should have a ratio near 1; the
        // tolerance leaves room for the measurement.
        if (c.frames == 30) {
            EXPECT_NEAR(menuPower / runPower, 1.0, 0.2) << "halfway both are heard alike";
        }
    }
    EXPECT_FALSE(menu->IsPlaying()) << "the faded-out source stops";
    EXPECT_TRUE(run->IsPlaying());
    const std::vector<std::int16_t> after = Render();
    EXPECT_LT(PowerAt(after, menuHz), 1e-6);
    EXPECT_GT(PowerAt(after, runHz), 1e-3);

    // With None there is no current source from the moment of the call, although the old one is
    // still fading. 31 frames are 0.517 s, just past the half-second fade.
    music.ChangeMusic(0.5f, {MusicClipName::None});
    EXPECT_EQ(music.CurrentSource(), nullptr);
    Frames(31);
    EXPECT_FALSE(run->IsPlaying()) << "None fades the music out";
    EXPECT_EQ(music.Sources().size(), 2u) << "sources are reused, not made per track";
}

TEST_F(SoundStackTest, PreloadLeavesNothingToReadWhenATrackStarts) {
    Clip("Audio/Music/RunMusic", 500, 1.0);
    Start();
    Preload();
    // With the files gone, the clip can only come from what Preload kept in memory. A track that
    // was read on its first play would have no clip here.
    std::filesystem::remove_all(_dir / "assets" / "Audio");
    AudioLibrary::PlayBgMusic(0.0f, {MusicClipName::RunMusic});
    ASSERT_NE(SoundManager::Music()->CurrentSource(), nullptr);
    EXPECT_NE(SoundManager::Music()->CurrentSource()->Clip(), nullptr) << "the track came from the cache";
}

TEST_F(SoundStackTest, SoundSwitchOffZeroesEveryVolumeAndOnRestoresThem) {
    Clip("Audio/SFX/ButtonPress", 880);
    Clip("Audio/Music/MainMenuMusic", 440, 2.0);
    Clip("Audio/Voice/Spanish/LetsGo", 660);
    Start();
    // The language must match the folder of the voice clip above, or PlayVoice would not find the
    // line.
    Preload(ELanguage::Spanish);
    AudioLibrary::PlayBgMusic(0.0f, {MusicClipName::MainMenuMusic});
    AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress);
    AudioLibrary::PlayVoice(EVoiceClipName::LetsGo);
    Frames(1);

    SoundManager::EnableSound(false);
    EXPECT_EQ(SoundManager::Voice()->Volume(), 0.0f);
    EXPECT_EQ(SoundManager::Sfx()->Volume(), 0.0f);
    EXPECT_EQ(SoundManager::Music()->Volume(), 0.0f);
    EXPECT_FALSE(SoundManager::Music()->CurrentSource()->IsPlaying()) << "music stops";
    // Played outside the limit, so a null result could not be blamed on the window the earlier
    // click opened.
    engine::AudioSource* effect = AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress, std::nullopt, false);
    ASSERT_NE(effect, nullptr) << "effects still play, silently";
    Frames(1);
    std::size_t sources = 0;
    // Walks the whole tree under the sound manager, so it also covers the source of the effect
    // started after the switch.
    _sound->GetNode().ForEachInTree([&](engine::Node& node) {
        if (auto* source = node.GetComponent<engine::AudioSource>()) {
            EXPECT_EQ(source->Volume(), 0.0f) << "a source under the sound manager kept its volume";
            ++sources;
        }
    });
    // Guards against a walk that finds nothing and so passes without checking; voice, effect and
    // music account for at least three sources.
    EXPECT_GE(sources, 3u);
    // ASSERT stops at the first loud sample instead of reporting every one in the buffer.
    for (const std::int16_t s : Render()) {
        ASSERT_LE(std::abs(s), 1) << "the device mixes silence (but for its one-bit dither)";
    }

    // Each manager returns to its own level, 1 for voice and 0.5 for effects and music, not to one
    // common value.
    SoundManager::EnableSound(true);
    EXPECT_EQ(SoundManager::Voice()->Volume(), 1.0f);
    EXPECT_EQ(SoundManager::Sfx()->Volume(), 0.5f);
    EXPECT_EQ(SoundManager::Music()->Volume(), 0.5f);
    EXPECT_TRUE(SoundManager::Music()->CurrentSource()->IsPlaying()) << "music comes back";
}

TEST_F(SoundStackTest, SwitchingSoundOffDuringAFadeInKeepsTheMusicSilent) {
    Clip("Audio/Music/MainMenuMusic", 440, 4.0);
    Start();
    AudioLibrary::PlayBgMusic(2.0f, {MusicClipName::MainMenuMusic});
    // 30 frames are 0.5 s, a quarter of the two-second fade. With the 120 frames below the clock
    // reaches 2.5 s, so a fade that went on writing its volume would have brought it back to 0.5
    // by then.
    Frames(30);
    SoundManager::EnableSound(false);
    Frames(120);  // past the end of the fade
    engine::AudioSource* music = SoundManager::Music()->CurrentSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->Volume(), 0.0f) << "the fade must not bring the volume back";
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SoundStackTest, SoundStartsSilentWhenThePlayerSwitchedItOff) {
    // Must be set before Start: nothing here calls EnableSound, so the zero volumes can only come
    // from the saved preference.
    PlayerSavesResource::PlayerData::SetEnabledSound(false);
    Start();
    EXPECT_EQ(SoundManager::Voice()->Volume(), 0.0f);
    EXPECT_EQ(SoundManager::Sfx()->Volume(), 0.0f);
    EXPECT_EQ(SoundManager::Music()->Volume(), 0.0f);
}

TEST_F(SoundStackTest, MissingClipsAreReportedAndAMissingVoiceLineRaises) {
    Clip("Audio/Voice/Spanish/Positive1", 500);
    Start();
    // The capture has to exist before Preload, because the missing clips are reported while it
    // runs. Only Positive1 has a file, so the other two names must each be logged once.
    engine::log::Capture log;
    Preload(ELanguage::Spanish);
    EXPECT_EQ(log.Count("[AudioLibrary] sound not found ButtonPress", engine::log::Level::Error), 1u);
    EXPECT_EQ(log.Count("[AudioLibrary] sound not found LetsGo", engine::log::Level::Error), 1u);
    EXPECT_EQ(log.Count("[AudioLibrary] sound not found Positive1"), 0u);

    // A missing effect and a missing voice line fail differently: the effect logs an error and
    // returns null, while the voice line throws, so callers of PlayVoice must be ready for an
    // exception.
    EXPECT_EQ(AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress), nullptr);
    EXPECT_EQ(log.Count("Null clip", engine::log::Level::Error), 1u);
    EXPECT_NE(AudioLibrary::PlayVoice(EVoiceClipName::Positive1), nullptr);
    try {
        AudioLibrary::PlayVoice(EVoiceClipName::LetsGo);
        FAIL() << "a voice line in neither the table nor the resources must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Audio clip Spanish/LetsGo does not exist");
    }
    // Both entries of the list name the one clip that exists, so the result does not depend on
    // which of them is picked.
    EXPECT_NE(AudioLibrary::PlayVoice({EVoiceClipName::Positive1, EVoiceClipName::Positive1}), nullptr);
}

TEST_F(SoundStackTest, ASecondSoundManagerRemovesItself) {
    Start();
    // Held as a Ref, not a plain reference, because the node is destroyed during the next frame;
    // the Ref then tests false where a reference would dangle.
    const engine::Ref<engine::Node> second = engine::Scenes::Active().CreateNode("Second");
    second->AddComponent<SoundManager>();
    Frames(1);
    EXPECT_EQ(SoundManager::Instance(), _sound);
    EXPECT_FALSE(second) << "its node is gone";
}

TEST_F(SoundStackTest, ButtonClicksPlayOutsideTheLimit) {
    Clip("Audio/SFX/ButtonPress", 880, 0.05);
    Start();
    Preload();
    // Ten plays are more than the six that one window lets start, so the window is full when the
    // button is clicked.
    for (int i = 0; i < 10; ++i) {
        AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress);  // fill the window
    }
    engine::Node& node = engine::Scenes::Active().CreateNode("Button");
    auto& button = node.AddComponent<engine::Button>();
    node.AddComponent<ButtonClickSoundComponent>();
    Frames(1);
    const auto playingCount = [] {
        const auto& sources = SoundManager::Sfx()->Sources();
        // A slot in the list may be empty, so each one is tested before it is asked whether it
        // plays.
        return std::count_if(sources.begin(), sources.end(), [](const auto& s) { return s && s->IsPlaying(); });
    };
    // Earlier plays may still be sounding, so only the difference counts. No frame runs between
    // the two counts, so no clip can end in between and hide the new one.
    const auto before = playingCount();
    button.OnClick.Raise();
    EXPECT_EQ(playingCount(), before + 1) << "the click played although the window is full";
}

// Stands in for the device's vibrator and counts the calls that get through to it.
class CountingVibrator final : public platform::device::IVibrator {
public:
    void Vibrate() override { ++count; }
    int count = 0;
};

TEST_F(SoundStackTest, VibrationFollowsThePreference) {
    CountingVibrator device;
    VibrationsManager::SetVibrator(&device);
    for (const bool enabled : {true, false}) {
        // Reset for each round, so 2 means one call from PlayVibration and one from Vibration;
        // with the preference off, both paths must be held back.
        device.count = 0;
        PlayerSavesResource::PlayerData::SetEnabledVibrations(enabled);
        VibrationsManager::PlayVibration();
        Vibration{}.Vibrate();
        EXPECT_EQ(device.count, enabled ? 2 : 0) << (enabled ? "on" : "off");
    }
    // The manager was given a pointer to a local object, so it must let go of it before that
    // object leaves scope.
    VibrationsManager::SetVibrator(nullptr);
}

}  // namespace
