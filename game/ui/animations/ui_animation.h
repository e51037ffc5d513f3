#pragma once
// A show or hide animation of a UI element, authored once and shared by every element that plays
// it (hold it as std::shared_ptr<const UiAnimation>). `Play` is a routine: start it on a component
// of the element, so it stops with that component. It runs in unscaled time, so it plays while the
// game is paused.

#include "engine/core/routine.h"

#include <functional>

namespace engine {
class Node;
}

namespace ConfigData::UiAnimationConfig {

class UiAnimation {
public:
    virtual ~UiAnimation() = default;

    // Animates `transform` forwards, or backwards when `playInverse`, and calls `onComplete` (may be
    // empty) at the end. The element may go while it runs: the routine then ends without calling it.
    virtual engine::Routine Play(engine::Node& transform, bool playInverse, std::function<void()> onComplete) const = 0;
    // Puts the element at the animation's end or start at once.
    virtual void SetLastFrame(engine::Node& transform) const = 0;
    virtual void SetFirstFrame(engine::Node& transform) const = 0;
};

}  // namespace ConfigData::UiAnimationConfig
