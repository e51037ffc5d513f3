/*
 * Scales a node over time, blending linearly between two vectors by the eased fraction.
 */
#include "engine/ui/tween.h"

#include "engine/core/node.h"
#include "engine/core/object.h"

namespace engine {

Routine TweenScale(Node& node, glm::vec3 from, glm::vec3 to, float seconds, Ease ease, std::function<void()> onComplete) {
    // The routine outlives this call, so it keeps a handle instead of the reference.
    const Ref<Node> target(node);
    co_await Tween(
        seconds,
        [=](float t) {
            if (Node* n = target.Get()) {
                const float k = ease ? ease(t) : t;
                n->SetLocalScale(from + (to - from) * k);
            }
        },
        std::move(onComplete));
}

}  // namespace engine
