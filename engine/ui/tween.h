#pragma once
// The UI's tweens: in unscaled time, so UI keeps moving while the game is paused (time scale 0).
// Gameplay motion uses GameTween (engine/core/tween.h), which honours the time scale. Start them on a component: they stop when it is disabled or destroyed.
//
//   owner.StartRoutine(engine::TweenScale(node, glm::vec3(0.0f), glm::vec3(1.0f), 0.25f, engine::EaseOutBack));

#include "engine/core/routine.h"
#include "engine/core/tween.h"

#include <glm/vec3.hpp>

#include <functional>

namespace engine {

class Node;

// Calls `step(t)` once at t = 0, then once per frame with t rising to exactly 1 over `seconds` of
// unscaled time, then `onComplete`. A non-positive duration steps straight to 1.
inline Routine Tween(float seconds, std::function<void(float)> step, std::function<void()> onComplete = {}) {
    return Tween(TweenClock::Unscaled, seconds, std::move(step), nullptr, std::move(onComplete));
}

// The node's local scale from `from` to `to`, eased (by `ease`, linear when null).
Routine TweenScale(Node& node, glm::vec3 from, glm::vec3 to, float seconds, Ease ease = nullptr,
                   std::function<void()> onComplete = {});

}  // namespace engine
