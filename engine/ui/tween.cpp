#include "engine/ui/tween.h"

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

float EaseLinear(float t) { return t; }
float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float EaseInOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t); }
float EaseOutBack(float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

Routine Tween(float seconds, std::function<void(float)> step, std::function<void()> onComplete) {
    float elapsed = 0.0f;
    step(0.0f);
    while (elapsed < seconds) {
        co_await Wait::NextFrame();
        elapsed += Time::UnscaledDeltaTime();
        step(std::min(1.0f, elapsed / seconds));
    }
    if (seconds <= 0.0f) {
        step(1.0f);
    }
    if (onComplete) {
        onComplete();
    }
}

Routine TweenScale(Node& node, glm::vec3 from, glm::vec3 to, float seconds, Ease ease, std::function<void()> onComplete) {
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
