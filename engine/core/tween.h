#pragma once
// Tweens as routines: a step function called once a frame with t rising from 0 to exactly 1, in
// game time (scaled, frozen at time scale 0: gameplay motion) or unscaled time (UI that moves
// while the game is paused). Start them on a component; they stop when it is disabled or destroyed.
//
//   owner.StartRoutine(engine::GameTween(0.4f, [&](float t) { coin.SetLocalPosition(glm::mix(a, b, t)); },
//                                        engine::EaseOutQuad, [&] { Collect(); }));

#include "engine/core/routine.h"

#include <cstdint>
#include <functional>

namespace engine {

using Ease = float (*)(float);
float EaseLinear(float t);
float EaseOutQuad(float t);
float EaseInOutQuad(float t);
float EaseOutBack(float t);

enum class TweenClock : std::uint8_t { Game, Unscaled };

// Calls `step(ease(t))` once at t = 0, then once per frame with t rising to exactly 1 over
// `seconds` of the clock's time, then `onComplete`. A non-positive duration steps straight to 1.
// A null `ease` is linear.
Routine Tween(TweenClock clock, float seconds, std::function<void(float)> step, Ease ease = nullptr,
              std::function<void()> onComplete = {});

// In game time: honours the time scale.
inline Routine GameTween(float seconds, std::function<void(float)> step, Ease ease = nullptr,
                         std::function<void()> onComplete = {}) {
    return Tween(TweenClock::Game, seconds, std::move(step), ease, std::move(onComplete));
}

}  // namespace engine
