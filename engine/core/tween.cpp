/*
 * Spreads a callback over several frames with a coroutine that sums the chosen clock's deltas.
 */
#include "engine/core/tween.h"

#include "engine/core/time.h"

#include <algorithm>

namespace engine {

float EaseLinear(float t) { return t; }
float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float EaseInOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t); }
// Overshoots before settling: t = 0.5 gives about 1.088, so steps must accept values above 1.
float EaseOutBack(float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

// Callbacks are taken by value so the coroutine frame owns them across suspensions.
Routine Tween(TweenClock clock, float seconds, std::function<void(float)> step, Ease ease, std::function<void()> onComplete) {
    const auto eased = [ease](float t) { return ease ? ease(t) : t; };
    float elapsed = 0.0f;
    step(eased(0.0f));
    while (elapsed < seconds) {
        co_await Wait::NextFrame();
        elapsed += clock == TweenClock::Game ? Time::DeltaTime() : Time::UnscaledDeltaTime();
        step(eased(std::min(1.0f, elapsed / seconds)));
    }
    // The loop never ran, so the final step is still owed.
    if (seconds <= 0.0f) {
        step(eased(1.0f));
    }
    if (onComplete) {
        onComplete();
    }
}

}  // namespace engine
