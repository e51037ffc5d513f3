/*
 * Holds the current App's tables of decoded effect and voice clips and passes play requests on to
 * the registered sound players. Preload fills the tables by starting loads on workers and then
 * awaiting them in turn. Playing an effect uses only the table, while the voice path and the clip
 * getters fall back to loading from the file. Limited effects pass through Admit first, which
 * counts them against a short window of game time. Init has to register the players before a play
 * is heard, and Release forgets them again.
 */
#include "game/audio/audio_library.h"

#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/audio/audio_resources.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/voice_manager.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

namespace Audio {

namespace {

struct Library {
    std::map<SfxClipName, engine::ClipPtr> sfxClipsLibrary;
    std::map<EVoiceClipName, engine::ClipPtr> voiceClipsLibrary;
    engine::Ref<SFXManager> sfx;
    engine::Ref<MusicManager> music;
    VoiceManager* voice = nullptr;  // owned by the sound manager; cleared by Release
    double lastPlayTime = 0;        // start of the current limit window, game seconds
    float durationBetweenCheckSounds = 0.05f;
    int maxPlayedCountSound = 4;
    int playedSound = 0;  // limited plays counted in the current window
};

Library& L() { return engine::App::Current().Local<Library>(); }

// Returns a reference into `items`, so the vector must outlive the use of the result. The index is
// drawn with size() as the upper bound, which relies on RangeInt leaving that bound out.
template <typename T>
const T& PickOne(const std::vector<T>& items) {
    // An empty list has no valid index, so it throws here before a random number is drawn.
    if (items.empty()) {
        throw std::invalid_argument("AudioLibrary: a random pick needs at least one clip name");
    }
    return items[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(items.size())))];
}

// Starts reading `path` on a worker; nullopt, after logging, when there is no such clip.
std::optional<engine::Task<engine::ClipPtr>> StartLoad(const std::string& path, std::string_view name) {
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    // No audio system and no such clip both end as nullopt and log the same error, so the log line
    // alone does not tell them apart.
    std::optional<engine::Task<engine::ClipPtr>> load = audio != nullptr ? audio->LoadClipAsync(path) : std::nullopt;
    if (!load) {
        engine::log::Error("[AudioLibrary] sound not found {}", name);
    }
    return load;
}

}  // namespace

// Replaces the players and the limits but leaves the clip tables and the running window's count
// and start time as they were.
void AudioLibrary::Init(SFXManager* sfx, MusicManager* music, VoiceManager* voice, float durationBetweenCheckSounds,
                        int maxPlayedCountSound) {
    Library& lib = L();
    lib.sfx = sfx;
    lib.music = music;
    lib.voice = voice;
    lib.durationBetweenCheckSounds = durationBetweenCheckSounds;
    lib.maxPlayedCountSound = maxPlayedCountSound;
}

engine::Routine AudioLibrary::Preload(ELanguage selectedLanguage) {
    Library& lib = L();
    // Every load starts at once, side by side on the workers, and the clips are stored in ascending
    // order as they are awaited: one at a time, a frame or more each, took over a second of a
    // windowed start-up.
    std::vector<std::pair<SfxClipName, engine::Task<engine::ClipPtr>>> effects;
    for (const auto& [name, text] : kSfxClipNames) {
        // Clips already stored are skipped, so running Preload again asks only for those still
        // missing, including ones that failed before.
        if (lib.sfxClipsLibrary.contains(name)) {
            continue;
        }
        if (auto load = StartLoad(SfxPath(name), text)) {
            effects.emplace_back(name, std::move(*load));
        }
    }
    std::vector<std::pair<EVoiceClipName, engine::Task<engine::ClipPtr>>> voices;
    // The selected language only decides whether voices load at all; the path is built from
    // kVoiceLanguage whichever language it is.
    if (selectedLanguage != ELanguage::None) {
        for (const auto& [name, text] : kVoiceClipNames) {
            if (lib.voiceClipsLibrary.contains(name)) {
                continue;
            }
            if (auto load = StartLoad(VoicePath(kVoiceLanguage, name), text)) {
                voices.emplace_back(name, std::move(*load));
            }
        }
    }
    for (auto& [name, load] : effects) {
        // A load that yields null leaves no entry, so lookups see the name as not preloaded
        // instead of finding a null clip.
        if (engine::ClipPtr clip = co_await load) {
            lib.sfxClipsLibrary[name] = std::move(clip);
        }
    }
    for (auto& [name, load] : voices) {
        if (engine::ClipPtr clip = co_await load) {
            lib.voiceClipsLibrary[name] = std::move(clip);
        }
    }
    // Music is loaded when a track starts; decoding a loop takes tens of milliseconds, a visible
    // stall there, so the engine's cache gets every track now, decoded side by side on workers.
    std::vector<std::pair<std::string, engine::Task<engine::ClipPtr>>> tracks;
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        for (const auto& [name, text] : kMusicClipNames) {
            if (auto load = audio->LoadClipAsync(MusicPath(name))) {
                tracks.emplace_back(MusicPath(name), std::move(*load));
            }
        }
    }
    for (auto& [path, load] : tracks) {
        engine::ClipPtr clip = co_await load;
        // The audio system is fetched again after each await, because frames may have passed and
        // the earlier pointer may no longer hold.
        if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
            audio->Remember(path, std::move(clip));
        }
    }
    // The numbers are the table sizes, so they include clips stored by an earlier run.
    engine::log::Info("[AudioLibrary] Preloaded {} effects and {} voice lines", lib.sfxClipsLibrary.size(),
                      lib.voiceClipsLibrary.size());
}

// Decides whether a limited play may start. With a 0.05 s window and a maximum of 4, a play at
// 10.00 opens a window and resets the count to 0; the next four, up to 10.04, count 1 to 4 and
// pass, and a fifth is refused. A play at 10.06 opens a new window. Refused plays raise the count
// too but never move the window's start, so steady requests cannot keep it shut while game time
// advances.
bool AudioLibrary::Admit() {
    Library& lib = L();
    ++lib.playedSound;
    const double now = engine::Time::GameTime();
    if (now - lib.lastPlayTime < lib.durationBetweenCheckSounds) {
        return lib.playedSound <= lib.maxPlayedCountSound;
    }
    // Zero, not one: the play that opens a window is not counted against its maximum.
    lib.playedSound = 0;
    lib.lastPlayTime = now;
    return true;
}

engine::AudioSource* AudioLibrary::PlayAudioClip(SfxClipName name, std::optional<glm::vec3> position, bool limitSound) {
    Library& lib = L();
    // Admission comes before the player and clip checks, so a limited play uses up a place in the
    // window even when nothing can sound.
    if (limitSound && !Admit()) {
        return nullptr;
    }
    if (!lib.sfx) {
        return nullptr;
    }
    const auto it = lib.sfxClipsLibrary.find(name);
    const engine::ClipPtr clip = it != lib.sfxClipsLibrary.end() ? it->second : nullptr;  // "Null clip" when not preloaded
    return position ? lib.sfx->Play3D(clip, *position) : lib.sfx->Play2D(clip);
}

engine::AudioSource* AudioLibrary::PlayAudioClip(const std::vector<SfxClipName>& names, std::optional<glm::vec3> position,
                                                 bool limitSound) {
    // The pick is made before admission, so an empty list throws even when the play would have
    // been refused.
    return PlayAudioClip(PickOne(names), position, limitSound);
}

void AudioLibrary::PlayBgMusic(float fade, const std::vector<MusicClipName>& names) {
    Library& lib = L();
    if (lib.music) {
        lib.music->ChangeMusic(fade, names);
    }
}

engine::AudioSource* AudioLibrary::PlayVoice(EVoiceClipName name) {
    Library& lib = L();
    // The clip is looked up before the player is checked, so a missing voice file throws even when
    // no voice player is registered.
    const engine::ClipPtr clip = GetVoice(name);
    return lib.voice != nullptr ? lib.voice->Play(clip) : nullptr;
}

engine::AudioSource* AudioLibrary::PlayVoice(const std::vector<EVoiceClipName>& names) { return PlayVoice(PickOne(names)); }

engine::ClipPtr AudioLibrary::GetSfx(SfxClipName name) {
    Library& lib = L();
    if (const auto it = lib.sfxClipsLibrary.find(name); it != lib.sfxClipsLibrary.end()) {
        return it->second;
    }
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    return audio != nullptr ? audio->LoadClip(SfxPath(name)) : nullptr;
}

engine::ClipPtr AudioLibrary::GetVoice(EVoiceClipName name) {
    Library& lib = L();
    if (const auto it = lib.voiceClipsLibrary.find(name); it != lib.voiceClipsLibrary.end()) {
        return it->second;
    }
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    const std::string path = VoicePath(kVoiceLanguage, name);
    // Checking that the path resolves turns a missing file into an exception; GetSfx instead hands
    // back whatever LoadClip gives. Having no audio system throws the same message.
    if (audio == nullptr || !audio->ResolveClip(path)) {
        throw std::runtime_error(fmt::format("Audio clip {0}/{1} does not exist", ToString(kVoiceLanguage), ToString(name)));
    }
    return audio->LoadClip(path);
}

engine::ClipPtr AudioLibrary::GetRandomSfxClip(const std::vector<SfxClipName>& names) { return GetSfx(PickOne(names)); }

void AudioLibrary::Release(const SFXManager* sfx) {
    Library& lib = L();
    // The effects player stands for the whole set: when it matches, the music and voice players
    // are dropped with it.
    if (lib.sfx.Get() != sfx) {
        return;  // a later sound manager has taken over
    }
    lib.sfx = {};
    lib.music = {};
    lib.voice = nullptr;
}

}  // namespace Audio
