/*
 * Keeps clips in two static tables filled by Preload and hands them to the effect, music and voice
 * players given to Init. An effect play passes the limit check, then the table lookup, then the
 * player; a voice play goes through GetVoice, which falls back to loading from the path. The
 * overloads taking a list pick one name and forward to the single-name versions. Release drops the
 * players but leaves the tables, so a sound manager created later finds the clips still loaded.
 */
#include "game/audio/audio_library.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/audio/audio_resources.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/voice_manager.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Audio {

// Filled by Preload alone: GetSfx and GetVoice read the tables but do not add the clips they load
// themselves.
std::map<SfxClipName, engine::ClipPtr> AudioLibrary::_sfxClipsLibrary;
std::map<EVoiceClipName, engine::ClipPtr> AudioLibrary::_voiceClipsLibrary;
engine::Ref<SFXManager> AudioLibrary::_sfx;
engine::Ref<MusicManager> AudioLibrary::_music;
VoiceManager* AudioLibrary::_voice = nullptr;
double AudioLibrary::_lastPlayTime = 0;
// This limit of 4 per 0.05 s holds until Init replaces both values.
float AudioLibrary::_durationBetweenCheckSounds = 0.05f;
int AudioLibrary::_maxPlayedCountSound = 4;
int AudioLibrary::_playedSound = 0;

namespace {

// Gives a reference into `items`, so it must not outlive the list. The size is passed as the upper
// bound, which relies on RangeInt leaving that bound out: three names give index 0, 1 or 2. An
// empty list throws before any index is drawn.
template <typename T>
const T& PickOne(const std::vector<T>& items) {
    if (items.empty()) {
        throw std::invalid_argument("AudioLibrary: a random pick needs at least one clip name");
    }
    return items[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(items.size())))];
}

// Starts reading `path` on a worker; nullopt, after logging, when there is no such clip.
std::optional<engine::Task<engine::ClipPtr>> StartLoad(const std::string& path, std::string_view name) {
    // Without an audio system there is no load either, and the same error is logged as for an
    // unknown clip.
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    std::optional<engine::Task<engine::ClipPtr>> load = audio != nullptr ? audio->LoadClipAsync(path) : std::nullopt;
    if (!load) {
        engine::log::Error("[AudioLibrary] sound not found {}", name);
    }
    return load;
}

}  // namespace

void AudioLibrary::Init(SFXManager* sfx, MusicManager* music, VoiceManager* voice, float durationBetweenCheckSounds, int maxPlayedCountSound) {
    _sfx = sfx;
    _music = music;
    _voice = voice;
    _durationBetweenCheckSounds = durationBetweenCheckSounds;
    _maxPlayedCountSound = maxPlayedCountSound;
}

// A coroutine in two steps for each kind of clip: start the loads, then await them. Names already
// in a table are skipped, so running it again only fetches what is still absent. A clip that comes
// back null is not stored, which leaves its name to be tried again.
engine::Routine AudioLibrary::Preload(ELanguage selectedLanguage) {
    // Every load starts at once, side by side on the workers, and the clips are stored in ascending
    // order as they are awaited: one at a time, a frame or more each, took over a second of a
    // windowed start-up.
    std::vector<std::pair<SfxClipName, engine::Task<engine::ClipPtr>>> effects;
    for (const auto& [name, text] : kSfxClipNames) {
        if (_sfxClipsLibrary.contains(name)) {
            continue;
        }
        if (auto load = StartLoad(SfxPath(name), text)) {
            effects.emplace_back(name, std::move(*load));
        }
    }
    std::vector<std::pair<EVoiceClipName, engine::Task<engine::ClipPtr>>> voices;
    // The language only decides whether voices are loaded at all; the path is built from
    // kVoiceLanguage in every case.
    if (selectedLanguage != ELanguage::None) {
        for (const auto& [name, text] : kVoiceClipNames) {
            if (_voiceClipsLibrary.contains(name)) {
                continue;
            }
            if (auto load = StartLoad(VoicePath(kVoiceLanguage, name), text)) {
                voices.emplace_back(name, std::move(*load));
            }
        }
    }
    // The tasks are held in the local vector while they are awaited. Awaiting them in table order
    // costs little, as the later ones go on loading in the meantime.
    for (auto& [name, load] : effects) {
        if (engine::ClipPtr clip = co_await load) {
            _sfxClipsLibrary[name] = std::move(clip);
        }
    }
    for (auto& [name, load] : voices) {
        if (engine::ClipPtr clip = co_await load) {
            _voiceClipsLibrary[name] = std::move(clip);
        }
    }
    // Music is loaded when a track starts; decoding a loop takes tens of milliseconds, a visible
    // stall there, so the engine's cache gets every track now, decoded side by side on workers.
    std::vector<std::pair<std::string, engine::Task<engine::ClipPtr>>> tracks;
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
        for (const auto& [name, text] : kMusicClipNames) {
            // Called directly and not through StartLoad, so a track that is not found is passed
            // over without a log line.
            if (auto load = audio->LoadClipAsync(MusicPath(name))) {
                tracks.emplace_back(MusicPath(name), std::move(*load));
            }
        }
    }
    for (auto& [path, load] : tracks) {
        engine::ClipPtr clip = co_await load;
        // Looked up again after each await, because frames may have passed and the system seen
        // above may be gone.
        if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
            audio->Remember(path, std::move(clip));
        }
    }
    // The counts are table sizes, so they include clips stored by an earlier run.
    engine::log::Info("[AudioLibrary] Preloaded {} effects and {} voice lines", _sfxClipsLibrary.size(), _voiceClipsLibrary.size());
}

// Decides whether a limited effect may start, and counts it. The play that opens a window resets
// the count to 0 after the increment, so it is not counted itself. With 4 and 0.05 s, a play at
// 1.00 opens the window, the next four before 1.05 bring the count to 1, 2, 3 and 4 and pass, and
// a fifth makes it 5 and is refused. Refused plays do not extend the window, since _lastPlayTime
// moves only when one opens.
bool AudioLibrary::Admit() {
    ++_playedSound;
    const double now = engine::Time::GameTime();
    if (now - _lastPlayTime < _durationBetweenCheckSounds) {
        return _playedSound <= _maxPlayedCountSound;
    }
    _playedSound = 0;
    _lastPlayTime = now;
    return true;
}

engine::AudioSource* AudioLibrary::PlayAudioClip(SfxClipName name, std::optional<glm::vec3> position, bool limitSound) {
    // The order of the test matters: with limitSound false, Admit is not called and the count
    // stays as it was. A limited play is counted even if no player is set.
    if (limitSound && !Admit()) {
        return nullptr;
    }
    if (!_sfx) {
        return nullptr;
    }
    const auto it = _sfxClipsLibrary.find(name);
    const engine::ClipPtr clip = it != _sfxClipsLibrary.end() ? it->second : nullptr;  // "Null clip" when not preloaded
    return position ? _sfx->Play3D(clip, *position) : _sfx->Play2D(clip);
}

engine::AudioSource* AudioLibrary::PlayAudioClip(const std::vector<SfxClipName>& names, std::optional<glm::vec3> position, bool limitSound) {
    return PlayAudioClip(PickOne(names), position, limitSound);
}

void AudioLibrary::PlayBgMusic(float fade, const std::vector<MusicClipName>& names) {
    if (_music) {
        _music->ChangeMusic(fade, names);
    }
}

// The clip is fetched before the player is checked, so a line with no file throws from GetVoice
// even while no voice player is set.
engine::AudioSource* AudioLibrary::PlayVoice(EVoiceClipName name) {
    const engine::ClipPtr clip = GetVoice(name);
    return _voice != nullptr ? _voice->Play(clip) : nullptr;
}

engine::AudioSource* AudioLibrary::PlayVoice(const std::vector<EVoiceClipName>& names) { return PlayVoice(PickOne(names)); }

engine::ClipPtr AudioLibrary::GetSfx(SfxClipName name) {
    if (const auto it = _sfxClipsLibrary.find(name); it != _sfxClipsLibrary.end()) {
        return it->second;
    }
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    return audio != nullptr ? audio->LoadClip(SfxPath(name)) : nullptr;
}

engine::ClipPtr AudioLibrary::GetVoice(EVoiceClipName name) {
    if (const auto it = _voiceClipsLibrary.find(name); it != _voiceClipsLibrary.end()) {
        return it->second;
    }
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    const std::string path = VoicePath(kVoiceLanguage, name);
    // Resolving first tells a missing file apart from a loaded clip and turns it into the
    // exception; having no audio system ends the same way.
    if (audio == nullptr || !audio->ResolveClip(path)) {
        throw std::runtime_error(fmt::format("Audio clip {0}/{1} does not exist", ToString(kVoiceLanguage), ToString(name)));
    }
    return audio->LoadClip(path);
}

engine::ClipPtr AudioLibrary::GetRandomSfxClip(const std::vector<SfxClipName>& names) { return GetSfx(PickOne(names)); }

void AudioLibrary::Release(const SFXManager* sfx) {
    // Guards against a late call from an old manager, which would otherwise clear the players its
    // successor has just set.
    if (_sfx.Get() != sfx) {
        return;  // a later sound manager has taken over
    }
    _sfx = {};
    _music = {};
    _voice = nullptr;
}

// The players and the limit settings from Init are left as they are.
void AudioLibrary::ResetForTests() {
    _sfxClipsLibrary.clear();
    _voiceClipsLibrary.clear();
    _lastPlayTime = 0;
    _playedSound = 0;
}

}  // namespace Audio
