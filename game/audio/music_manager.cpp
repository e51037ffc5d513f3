/*
 * Changes music by fading the current source out while another from the pool fades in. ChangeMusic
 * either plays one track or starts the playlist routine, and both end in PlayBgMusic, which makes
 * the new source current. Each fade is a routine recorded in _fades, so that a newer fade or a
 * direct volume change can stop it before touching the same source.
 */
#include "game/audio/music_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/audio/audio_resources.h"

#include <algorithm>

namespace Audio {
namespace {

// A fade or volume change that ends at or below this level stops the source instead of leaving it
// playing unheard.
constexpr float kSilent = 0.001f;
// A playlist waits at least this long per track, so a track that fails to load cannot spin it.
constexpr double kShortestTrack = 1.0;

}  // namespace

void MusicManager::Init(engine::AudioSourceDef sourceTemplate) { _sources = SourcePool(GetNode(), std::move(sourceTemplate)); }

// The old playlist is stopped first, or it would later replace the music chosen here. An empty
// list does only that: the current track goes on looping.
void MusicManager::ChangeMusic(float fade, const std::vector<MusicClipName>& names) {
    if (_playlist) {
        StopRoutine(_playlist);
        _playlist = {};
    }
    if (names.size() == 1) {
        PlayBgMusic(names.front(), fade);
    } else if (names.size() > 1) {
        _playlist = StartRoutine(Playlist(fade, names));
    }
}

// Takes the names by value because the routine runs on after the caller's list may be gone.
engine::Routine MusicManager::Playlist(float fade, std::vector<MusicClipName> names) {
    for (;;) {
        const MusicClipName name = names[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(names.size())))];
        PlayBgMusic(name, fade);
        // Waiting for the length less the fade lets tracks overlap: 90 s with a fade of 2 s
        // changes after 88 s.
        const double length = _currentAudioSource ? _currentAudioSource->ClipLength() : 0.0;
        co_await engine::Wait::Seconds(std::max(length - fade, kShortestTrack));
    }
}

void MusicManager::PlayBgMusic(MusicClipName name, float fade) {
    if (_currentAudioSource) {
        StartFade(*_currentAudioSource, 0.0f, fade);
    }
    // The old source is no longer current while it fades out, so volume changes do not disturb it;
    // its own fade stops it.
    _currentAudioSource = {};
    if (name == MusicClipName::None) {
        return;
    }
    engine::AudioSource& source = _sources.Free();
    source.SetLoop(true);
    source.SetSpatial(false);
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    source.SetClip(audio != nullptr ? audio->LoadClip(MusicPath(name)) : nullptr);
    source.Play();
    _currentAudioSource = &source;
    StartFade(source, Volume(), fade);
}

void MusicManager::Stop() {
    if (_currentAudioSource) {
        CancelFade(*_currentAudioSource);
        _currentAudioSource->Stop();
    }
    _currentAudioSource = {};
}

void MusicManager::ChangeVolume(float volume) {
    _volume = volume;
    ApplyVolume();
}

void MusicManager::ChangeMasterVolume(float volume) {
    _masterVolume = volume;
    ApplyVolume();
}

// Acts on the current source only. At silence it is stopped but stays current, so raising the
// volume later plays it again.
void MusicManager::ApplyVolume() {
    if (!_currentAudioSource) {
        return;
    }
    // A fade-in still running would pull the volume back towards the old level next frame.
    CancelFade(*_currentAudioSource);
    _currentAudioSource->SetVolume(Volume());
    if (Volume() <= kSilent) {
        _currentAudioSource->Stop();
    } else if (!_currentAudioSource->IsPlaying()) {
        _currentAudioSource->Play();
    }
}

void MusicManager::StartFade(engine::AudioSource& source, float end, float duration) {
    CancelFade(source);
    _fades.emplace_back(&source, StartRoutine(Fade(&source, end, duration)));
}

void MusicManager::CancelFade(const engine::AudioSource& source) {
    std::erase_if(_fades, [&](const auto& fade) {
        // Entries whose source is gone are dropped too; their routine needs no stopping, as Fade
        // ends by itself then.
        const bool match = !fade.first || fade.first.Get() == &source;
        if (match && fade.first.Get() == &source) {
            StopRoutine(fade.second);
        }
        return match;
    });
}

// Starts from the volume the source has, so a fade that replaces another goes on from the level
// reached. From 0 to 0.5 over 2 s, it stands at 0.125 after 0.5 s. A duration of 0 skips the loop
// and sets the end volume at once.
engine::Routine MusicManager::Fade(engine::Ref<engine::AudioSource> source, float end, float duration) {
    const float start = source->Volume();
    for (double elapsed = 0; elapsed < duration;) {
        co_await engine::Wait::NextFrame();
        if (!source) {
            co_return;
        }
        elapsed += engine::Time::DeltaTime();
        source->SetVolume(start + (end - start) * static_cast<float>(std::min(elapsed / duration, 1.0)));
    }
    source->SetVolume(end);
    if (end <= kSilent) {
        source->Stop();
    }
    // Its entry in _fades goes with the next StartFade or CancelFade on this source.
}

}  // namespace Audio
