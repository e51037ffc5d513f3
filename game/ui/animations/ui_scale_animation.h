#pragma once
// Scales an element by a curve over normalised time (0..1), multiplying the scale it had when the
// animation started. Each frame samples the curve at elapsed / duration (1 - that, backwards); once
// the elapsed time passes the duration it calls the end action and stops, leaving the last sample
// in place (an animator restores the element's own scale in its end action).

#include "game/ui/animations/ui_animation.h"

#include "engine/anim/animation_curve.h"

#include <memory>

namespace ConfigData::UiAnimationConfig {

class UiScaleAnimation final : public UiAnimation {
public:
    UiScaleAnimation(engine::AnimationCurve curve, float duration);

    // The popups' entrance: from a little small, past full size, and settling, in a quarter second.
    static std::shared_ptr<const UiScaleAnimation> PopIn();

    engine::Routine Play(engine::Node& transform, bool playInverse, std::function<void()> onComplete) const override;
    void SetLastFrame(engine::Node& transform) const override;
    void SetFirstFrame(engine::Node& transform) const override;

    const engine::AnimationCurve& Curve() const { return _curve; }
    float Duration() const { return _duration; }

private:
    engine::AnimationCurve _curve;
    float _duration;
};

}  // namespace ConfigData::UiAnimationConfig
