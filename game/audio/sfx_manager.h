#pragma once
// The effect player: pooled sources, each play 2D or positioned in the world. Lives on the sound
// manager's node.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "game/audio/source_pool.h"

#include <glm/vec3.hpp>

namespace Audio {

class SFXManager final : public engine::Component {
public:
    static constexpr std::size_t kReservedSources = 8;

    void Init(engine::AudioSourceDef sourceTemplate);

    float Volume() const { return _volume; }
    // Every pooled source takes the volume at once, playing ones included.
    void ChangeVolume(float volume);

    // nullptr (after logging "Null clip") without a clip.
    engine::AudioSource* Play2D(const engine::ClipPtr& clip);
    engine::AudioSource* Play3D(const engine::ClipPtr& clip, const glm::vec3& worldPosition);

    // Every pooled source.
    void Pause();
    void Resume();
    void Stop();

    const std::vector<engine::Ref<engine::AudioSource>>& Sources() const { return _sources.Sources(); }

private:
    engine::AudioSource* Play(const engine::ClipPtr& clip, bool spatial);

    SourcePool _sources;
    float _volume = 1.0f;  // set by ChangeVolume (the sound switch)
};

}  // namespace Audio
