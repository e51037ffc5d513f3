#pragma once
// The sound stack's scene object: made once in the first scene, it survives scene loads and owns the
// three players (effects and music as components on its node, the voice player beside them). A
// second one destroys itself as it wakes.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/audio/voice_manager.h"

#include <memory>

namespace Audio {

class SFXManager;
class MusicManager;

// Authored values.
struct SoundManagerDef {
    engine::AudioSourceDef sourceTemplate{.minDistance = 4.0f, .maxDistance = 60.0f};
    float durationBetweenCheckSounds = 0.25f;  // seconds of a limit window
    int limitSound = 5;                        // limited effects allowed in a window after the first
};

class SoundManager final : public engine::Component {
public:
    explicit SoundManager(SoundManagerDef def = {}) : _def(std::move(def)) {}
    ~SoundManager() override;

    static SoundManager* Instance();
    static SFXManager* Sfx();
    static MusicManager* Music();
    static VoiceManager* Voice();

    // Voice at full volume, effects and music at half; all of them 0 when off.
    static void EnableSound(bool enable);

    void Awake() override;
    void OnDestroy() override;

private:
    SoundManagerDef _def;
    engine::Ref<SFXManager> _sfx;
    engine::Ref<MusicManager> _music;
    std::unique_ptr<VoiceManager> _voice;
};

}  // namespace Audio
