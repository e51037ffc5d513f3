/*
 * Plays effects on sources drawn from a shared pool. Both public play calls go through one private
 * Play, which takes a quiet source, resets it and starts it; the 3D call then moves that source's
 * node. Init must run first, since the pool has no owner node until then and cannot make a source.
 * Volume, pause, resume and stop act on the whole pool.
 */
#include "game/audio/sfx_manager.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace Audio {

void SFXManager::Init(engine::AudioSourceDef sourceTemplate) {
    _sources = SourcePool(GetNode(), std::move(sourceTemplate));
    // More than a game overlaps (FutureTwist's busiest moments play five at once), so that a new
    // peak of sounds does not make a source in the middle of play.
    _sources.Reserve(kReservedSources);
}

void SFXManager::ChangeVolume(float volume) {
    for (const engine::Ref<engine::AudioSource>& source : Sources()) {
        // A reference can be empty, so each loop over the pool tests it first.
        if (source) {
            source->SetVolume(volume);
        }
    }
    // Kept for later plays: the pool hands out a source at volume 0, and Play sets this value on
    // it.
    _volume = volume;
}

engine::AudioSource* SFXManager::Play2D(const engine::ClipPtr& clip) { return Play(clip, false); }

engine::AudioSource* SFXManager::Play3D(const engine::ClipPtr& clip, const glm::vec3& worldPosition) {
    engine::AudioSource* source = Play(clip, true);
    if (source != nullptr) {
        source->GetNode().SetWorldPosition(worldPosition);
    }
    return source;
}

engine::AudioSource* SFXManager::Play(const engine::ClipPtr& clip, bool spatial) {
    if (!clip) {
        engine::log::Error("Null clip");
        return nullptr;
    }
    engine::AudioSource& source = _sources.Free();
    source.Rewind();
    source.SetClip(clip);
    source.SetVolume(_volume);
    source.SetSpatial(spatial);
    // A reused source may still stand where its last 3D play put it.
    if (!spatial) {
        source.GetNode().SetLocalPosition(glm::vec3(0.0f));
    }
    source.Play();
    return &source;
}

void SFXManager::Pause() {
    for (const engine::Ref<engine::AudioSource>& source : Sources()) {
        if (source) {
            source->Pause();
        }
    }
}

void SFXManager::Resume() {
    for (const engine::Ref<engine::AudioSource>& source : Sources()) {
        if (source) {
            source->Resume();
        }
    }
}

void SFXManager::Stop() {
    for (const engine::Ref<engine::AudioSource>& source : Sources()) {
        if (source) {
            source->Stop();
        }
    }
}

}  // namespace Audio
