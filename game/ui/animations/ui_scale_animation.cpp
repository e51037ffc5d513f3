/*
 * Plays a scale curve frame by frame as a coroutine that samples, waits a frame, checks that the
 * element still exists and adds the unscaled time. The curve and duration are not changed by
 * playing, so one instance, such as PopIn's, can serve many elements.
 */
#include "game/ui/animations/ui_scale_animation.h"

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

#include <utility>

namespace ConfigData::UiAnimationConfig {

UiScaleAnimation::UiScaleAnimation(engine::AnimationCurve curve, float duration)
    : _curve(std::move(curve)), _duration(duration) {}

std::shared_ptr<const UiScaleAnimation> UiScaleAnimation::PopIn() {
    static const auto popIn = std::make_shared<const UiScaleAnimation>(
        engine::AnimationCurve({
            {.time = 0.0f, .value = 0.6f, .inTangent = 0.0f, .outTangent = 2.2f},
            {.time = 0.65f, .value = 1.05f, .inTangent = 0.0f, .outTangent = 0.0f},
            {.time = 1.0f, .value = 1.0f, .inTangent = 0.0f, .outTangent = 0.0f},
        }),
        0.26f);
    return popIn;
}

engine::Routine UiScaleAnimation::Play(engine::Node& transform, bool playInverse, std::function<void()> onComplete) const {
    const engine::Ref<engine::Node> element(transform);
    // Kept as the base for the whole play: multiplying the current scale instead would compound
    // the samples frame after frame.
    const glm::vec3 from = transform.LocalScale();
    float elapsed = 0.0f;
    while (true) {
        if (elapsed > _duration) {
            if (onComplete) {
                onComplete();
            }
            co_return;
        }
        // A zero duration samples the end of the play at once, without dividing by zero; the end
        // action still waits for a frame that adds time.
        const float progress = _duration > 0.0f ? elapsed / _duration : 1.0f;
        element->SetLocalScale(from * _curve.Evaluate(playInverse ? 1.0f - progress : progress));
        co_await engine::Wait::NextFrame();
        // The node may be destroyed during the wait, so this check comes before the loop touches
        // it again.
        if (!element) {
            co_return;
        }
        elapsed += engine::Time::UnscaledDeltaTime();
    }
}

void UiScaleAnimation::SetLastFrame(engine::Node& transform) const { transform.SetLocalScale(glm::vec3(_curve.Evaluate(1.0f))); }

void UiScaleAnimation::SetFirstFrame(engine::Node& transform) const { transform.SetLocalScale(glm::vec3(_curve.Evaluate(0.0f))); }

}  // namespace ConfigData::UiAnimationConfig
