#pragma once
// The receiving end of a look's state reports: the state behaviours call the three operations, and
// whoever drives the look listens on the three events.

#include "game/utils/animation/animation_clip_key.h"

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Game::Animation {

class BaseAnimationController : public engine::Component {
public:
    engine::Event<AnimationClipKey> onAnimationStart;
    engine::Event<AnimationClipKey> onAnimationCustomTime;
    engine::Event<AnimationClipKey> onAnimationExit;

    void StartAnimationEvent(AnimationClipKey clip) { onAnimationStart.Raise(clip); }
    void CustomTimeEvent(AnimationClipKey clip) { onAnimationCustomTime.Raise(clip); }
    void ExitAnimationEvent(AnimationClipKey clip) { onAnimationExit.Raise(clip); }
};

}  // namespace Game::Animation
