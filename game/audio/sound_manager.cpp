/*
 * Sets up the players on one node that outlives scene loads, and connects them to AudioLibrary.
 * The first manager to wake becomes the instance through which the static functions reach the
 * players; OnDestroy disconnects them again.
 */
#include "game/audio/sound_manager.h"

#include "engine/core/node.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/source_pool.h"
#include "game/audio/voice_manager.h"
#include "game/saves/user_preference_saves_manager.h"

namespace Audio {

engine::Ref<SoundManager> SoundManager::_instance;

SoundManager::~SoundManager() = default;

SFXManager* SoundManager::Sfx() { return _instance ? _instance->_sfx.Get() : nullptr; }
MusicManager* SoundManager::Music() { return _instance ? _instance->_music.Get() : nullptr; }
VoiceManager* SoundManager::Voice() { return _instance ? _instance->_voice.get() : nullptr; }

void SoundManager::Awake() {
    // A second manager removes its whole node. Its OnDestroy then finds another instance in place
    // and leaves the library alone.
    if (_instance) {
        engine::Destroy(GetNode());
        return;
    }
    // Must come before EnableSound below, which does nothing while there is no instance.
    _instance = this;
    engine::KeepAcrossLoads(GetNode());

    SFXManager& sfx = GetNode().AddComponent<SFXManager>();
    sfx.Init(_def.sourceTemplate);
    MusicManager& music = GetNode().AddComponent<MusicManager>();
    music.Init(_def.sourceTemplate);
    _sfx = &sfx;
    _music = &music;
    _voice = std::make_unique<VoiceManager>([this]() -> engine::AudioSource& { return SourcePool(GetNode(), _def.sourceTemplate).Create(); });

    AudioLibrary::Init(&sfx, &music, _voice.get(), _def.durationBetweenCheckSounds, _def.limitSound);
    EnableSound(PlayerSavesResource::UserPreferenceSavesManager::EnabledSound());
}

void SoundManager::OnDestroy() {
    if (_instance.Get() != this) {
        return;
    }
    AudioLibrary::Release(_sfx.Get());
    _instance = {};
}

// On gives voices 1 and effects 0.5; music gets 0.5 as its master factor, so the caller's own
// factor survives: 0.8 in a mini-game sounds at 0.4.
void SoundManager::EnableSound(bool enable) {
    SoundManager* self = Instance();
    if (self == nullptr) {
        return;
    }
    const float x = enable ? 1.0f : 0.0f;
    if (self->_voice) {
        self->_voice->SetVolume(x);
    }
    if (self->_sfx) {
        self->_sfx->ChangeVolume(0.5f * x);
    }
    if (self->_music) {
        self->_music->ChangeMasterVolume(0.5f * x);
    }
}

}  // namespace Audio
