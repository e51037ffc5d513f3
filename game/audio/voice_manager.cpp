/*
 * Keeps the wanted volume apart from the source and applies it again with each line played.
 */
#include "game/audio/voice_manager.h"

#include "engine/core/log.h"

namespace Audio {

VoiceManager::VoiceManager(const std::function<engine::AudioSource&()>& makeSource) : _currentAudioSource(&makeSource()) {}

void VoiceManager::SetVolume(float volume) {
    _volume = volume;
    if (_currentAudioSource) {
        _currentAudioSource->SetVolume(volume);
    }
}

engine::AudioSource* VoiceManager::Play(const engine::ClipPtr& clip) {
    if (!clip) {
        engine::log::Error("Null clip");
        return nullptr;
    }
    if (!_currentAudioSource) {
        return nullptr;  // the sound manager's node is gone (the process is ending)
    }
    // Rewinds before the clip changes, so the new line does not inherit the old one's position.
    _currentAudioSource->Rewind();
    _currentAudioSource->SetClip(clip);
    // Undoes a volume change made through the returned pointer.
    _currentAudioSource->SetVolume(_volume);
    _currentAudioSource->Play();
    return _currentAudioSource.Get();
}

}  // namespace Audio
