#pragma once
// The voice player: one source, so a new line cuts the one playing.

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

#include <functional>

namespace Audio {

class VoiceManager {
public:
    // `makeSource` creates the one source (the sound manager's factory); it runs once, here.
    explicit VoiceManager(const std::function<engine::AudioSource&()>& makeSource);

    float Volume() const { return _volume; }
    // Sets the source's volume as well.
    void SetVolume(float volume);

    // nullptr (after logging "Null clip") without a clip.
    engine::AudioSource* Play(const engine::ClipPtr& clip);
    // The one source (its clip is the line played last).
    engine::AudioSource* Source() const { return _currentAudioSource.Get(); }

private:
    engine::Ref<engine::AudioSource> _currentAudioSource;
    float _volume = 1.0f;
};

}  // namespace Audio
