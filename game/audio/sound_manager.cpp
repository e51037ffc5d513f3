/*
 * Builds the three players when the first instance wakes, passes them to AudioLibrary and applies
 * the saved sound switch. That instance holds a slot through which the static accessors find the
 * players, so they give nullptr before it wakes and after it is destroyed. Awake fills the slot
 * and the player fields before it calls EnableSound, which reaches the players through them.
 */
#include "game/audio/sound_manager.h"

#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/source_pool.h"
#include "game/audio/voice_manager.h"
#include "game/saves/player_data.h"

namespace Audio {

namespace {
engine::Ref<SoundManager>& Slot() { return engine::InstanceSlot<SoundManager>(); }
}  // namespace

SoundManager* SoundManager::Instance() { return Slot().Get(); }

SoundManager::~SoundManager() = default;

SFXManager* SoundManager::Sfx() { return Slot() ? Slot()->_sfx.Get() : nullptr; }
MusicManager* SoundManager::Music() { return Slot() ? Slot()->_music.Get() : nullptr; }
VoiceManager* SoundManager::Voice() { return Slot() ? Slot()->_voice.get() : nullptr; }

void SoundManager::Awake() {
    if (Slot()) {
        engine::Destroy(GetNode());
        return;
    }
    Slot() = this;
    engine::KeepAcrossLoads(GetNode());

    SFXManager& sfx = GetNode().AddComponent<SFXManager>();
    sfx.Init(_def.sourceTemplate);
    MusicManager& music = GetNode().AddComponent<MusicManager>();
    music.Init(_def.sourceTemplate);
    _sfx = &sfx;
    _music = &music;
    // The pool here is a temporary used to make one source, whose node stays behind as a child of
    // this one.
    _voice = std::make_unique<VoiceManager>(
        [this]() -> engine::AudioSource& { return SourcePool(GetNode(), _def.sourceTemplate).Create(); });

    AudioLibrary::Init(&sfx, &music, _voice.get(), _def.durationBetweenCheckSounds, _def.limitSound);
    EnableSound(PlayerSavesResource::PlayerData::EnabledSound());
}

void SoundManager::OnDestroy() {
    // An instance that does not hold the slot must leave the library and the slot to the one that
    // does.
    if (Slot().Get() != this) {
        return;
    }
    AudioLibrary::Release(_sfx.Get());
    Slot() = {};
}

void SoundManager::EnableSound(bool enable) {
    SoundManager* self = Instance();
    if (self == nullptr) {
        return;
    }
    // With the switch on, music whose own factor is 0.8 has a Volume() of 0.8 * 0.5 = 0.4.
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
