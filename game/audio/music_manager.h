#pragma once
// Background music: one looping track at a time, cross-faded over two (or more) pooled sources.
// Fades and the playlist run in game time, once per frame; a time scale of 0 holds them, not the
// sound already playing.
//
// Volume() is the caller's factor (1 in the menu, 0.8 in a mini-game, lower under the pause popup)
// times the master factor (the sound switch).

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "game/audio/clip_names.h"
#include "game/audio/source_pool.h"

#include <utility>
#include <vector>

namespace Audio {

class MusicManager final : public engine::Component {
public:
    void Init(engine::AudioSourceDef sourceTemplate);

    // One name: that track; several: an endless playlist picking one at random each time. None fades
    // the music out.
    void ChangeMusic(float fade, const std::vector<MusicClipName>& names);
    // Cuts the current music at once.
    void Stop();

    void ChangeVolume(float volume);
    void ChangeMasterVolume(float volume);
    float Volume() const { return _volume * _masterVolume; }
    float MasterVolume() const { return _masterVolume; }
    // The caller's factor alone, as ChangeVolume set it (the pause popup lowers and restores it).
    float OwnVolume() const { return _volume; }

    // The source playing the current music; nullptr when there is none.
    engine::AudioSource* CurrentSource() const { return _currentAudioSource.Get(); }
    const std::vector<engine::Ref<engine::AudioSource>>& Sources() const { return _sources.Sources(); }

private:
    void PlayBgMusic(MusicClipName name, float fade);
    engine::Routine Playlist(float fade, std::vector<MusicClipName> names);
    void StartFade(engine::AudioSource& source, float end, float duration);
    void CancelFade(const engine::AudioSource& source);
    engine::Routine Fade(engine::Ref<engine::AudioSource> source, float end, float duration);
    void ApplyVolume();

    SourcePool _sources;
    engine::Ref<engine::AudioSource> _currentAudioSource;  // set by PlayBgMusic, cleared by Stop
    engine::RoutineId _playlist;                           // the playlist routine while one runs
    // The fade running on each source: a new fade on a source replaces its old one.
    std::vector<std::pair<engine::Ref<engine::AudioSource>, engine::RoutineId>> _fades;
    float _volume = 1.0f;
    float _masterVolume = 1.0f;
};

}  // namespace Audio
