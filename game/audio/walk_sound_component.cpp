/*
 * Borrows a pooled source for the loop, moves it along with the node and lets go of it when
 * stopped.
 */
#include "game/audio/walk_sound_component.h"

#include "engine/core/node.h"
#include "game/audio/audio_library.h"

namespace Audio {

void WalkSoundComponent::Play() {
    // Without this a second Play would lose its hold on the first loop.
    Stop();
    _walkAudioSource = AudioLibrary::PlayAudioClip(_walkSfx, GetNode().WorldPosition(), false);
    if (_walkAudioSource) {
        _walkAudioSource->SetLoop(true);
    }
}

void WalkSoundComponent::Stop() {
    if (_walkAudioSource) {
        // The pool does not clear looping on reuse.
        _walkAudioSource->SetLoop(false);
        _walkAudioSource->Stop();
    }
    // Once stopped, the source may be handed to another sound, so LateUpdate must not move it.
    _walkAudioSource = {};
}

void WalkSoundComponent::LateUpdate() {
    if (_walkAudioSource) {
        _walkAudioSource->GetNode().SetWorldPosition(GetNode().WorldPosition());
    }
}

}  // namespace Audio
