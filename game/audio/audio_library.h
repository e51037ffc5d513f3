#pragma once
// The one door to sound for every feature: effects, music and voice lines by clip name.
//
//   AudioLibrary::PlayAudioClip(SfxClipName::ButtonPress, std::nullopt, false);
//   AudioLibrary::PlayBgMusic(1.0f, {MusicClipName::RunMusic});
//   AudioLibrary::PlayVoice({EVoiceClipName::Positive1, EVoiceClipName::Positive2});
//
// Effects and voice lines are preloaded at start-up (Preload), so playing them never reads the disk.
// Limited effects share a window: within durationBetweenCheckSounds seconds of game time after the
// window opened, at most maxPlayedCountSound more start; the first one after the window opens a new
// one. Unlimited plays are never counted.
//
// The players are set by Init (the sound manager, when it wakes); until then and after it has gone,
// plays give nullptr. The clip tables, the players and the window are the current App's: a new App
// starts with none. Main thread only.

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/audio/clip_names.h"
#include "game/shared/types.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace Audio {

class SFXManager;
class MusicManager;
class VoiceManager;

class AudioLibrary {
public:
    AudioLibrary() = delete;

    static void Init(SFXManager* sfx, MusicManager* music, VoiceManager* voice, float durationBetweenCheckSounds,
                     int maxPlayedCountSound);

    // Loads every effect, then (when a language is selected) every voice line, one after the other,
    // each decoded on a worker while frames go on, then warms the engine's cache with the music
    // tracks. `selectedLanguage` is the localisation's selected language; voices are always the
    // Spanish recordings.
    static engine::Routine Preload(ELanguage selectedLanguage);

    static engine::AudioSource* PlayAudioClip(SfxClipName name, std::optional<glm::vec3> position = std::nullopt,
                                              bool limitSound = true);
    // One of `names`, chosen uniformly at random.
    static engine::AudioSource* PlayAudioClip(const std::vector<SfxClipName>& names,
                                              std::optional<glm::vec3> position = std::nullopt, bool limitSound = true);
    static void PlayBgMusic(float fade, const std::vector<MusicClipName>& names);
    static engine::AudioSource* PlayVoice(EVoiceClipName name);
    static engine::AudioSource* PlayVoice(const std::vector<EVoiceClipName>& names);

    // The preloaded clip, else loaded from its path now (not kept).
    static engine::ClipPtr GetSfx(SfxClipName name);
    // The preloaded clip, else loaded from its path now; throws std::runtime_error "Audio clip
    // {0}/{1} does not exist" (language, name) when there is no such file.
    static engine::ClipPtr GetVoice(EVoiceClipName name);
    static engine::ClipPtr GetRandomSfxClip(const std::vector<SfxClipName>& names);

    // The sound manager going away: the players are forgotten (the clip tables stay).
    static void Release(const SFXManager* sfx);

private:
    static bool Admit();
};

}  // namespace Audio
