/*
 * Hands out quiet sources and makes new child nodes when none is free; a default-made pool has no
 * owner, so it throws when it has to create one.
 */
#include "game/audio/source_pool.h"

#include "engine/core/node.h"

#include <stdexcept>

namespace Audio {

SourcePool::SourcePool(engine::Node& owner, engine::AudioSourceDef sourceTemplate)
    : _owner(&owner), _template(std::move(sourceTemplate)) {
    // These override the caller's template, so a new source is silent until a player sets it up.
    _template.volume = 0.0f;
    _template.loop = false;
    _template.clip = nullptr;
}

engine::AudioSource& SourcePool::Free() {
    for (const engine::Ref<engine::AudioSource>& source : _sources) {
        // A paused source counts as busy; reusing it would lose the sound that Resume should
        // continue.
        if (source && !source->IsPlaying() && !source->IsPaused()) {
            source->SetVolume(0.0f);
            return *source;
        }
    }
    return Create();
}

engine::AudioSource& SourcePool::Create() {
    if (_owner == nullptr) {
        throw std::logic_error("SourcePool used before Init: give the player its template first");
    }
    engine::Node& node = _owner->AddChild("Audio Source");
    engine::AudioSource& source = node.AddComponent<engine::AudioSource>(_template);
    _sources.emplace_back(&source);
    return source;
}

void SourcePool::Reserve(std::size_t count) {
    _sources.reserve(count);
    while (_sources.size() < count) {
        Create();
    }
}

}  // namespace Audio
