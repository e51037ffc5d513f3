#pragma once
// Audio sources made from one template as children of the player's node, reused once they are quiet.
// The pool only grows; Reserve makes sources ahead so that play does not.

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class Node;
}

namespace Audio {

class SourcePool {
public:
    SourcePool() = default;
    SourcePool(engine::Node& owner, engine::AudioSourceDef sourceTemplate);

    // The first source that is not playing (its volume set to 0 first), else a new one.
    engine::AudioSource& Free();
    // A new source from the template: volume 0, not looping, not playing.
    engine::AudioSource& Create();
    // Creates sources until there are at least `count`.
    void Reserve(std::size_t count);

    const std::vector<engine::Ref<engine::AudioSource>>& Sources() const { return _sources; }

private:
    engine::Node* _owner = nullptr;  // the player's node, which owns the sources' nodes
    engine::AudioSourceDef _template;
    std::vector<engine::Ref<engine::AudioSource>> _sources;
};

}  // namespace Audio
