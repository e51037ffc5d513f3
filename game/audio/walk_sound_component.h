#pragma once
// A looping footstep effect that follows its node while the character walks.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/audio/clip_names.h"

namespace Audio {

class WalkSoundComponent final : public engine::Component {
public:
    explicit WalkSoundComponent(SfxClipName walkSfx) : _walkSfx(walkSfx) {}

    // Starts the loop at the node's position (3D, never limited).
    void Play();
    void Stop();

    void LateUpdate() override;
    void OnDestroy() override { Stop(); }

private:
    SfxClipName _walkSfx;
    engine::Ref<engine::AudioSource> _walkAudioSource;  // the pooled source Play started, until Stop
};

}  // namespace Audio
