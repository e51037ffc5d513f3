/*
 * Runs a progress function over game time as a coroutine, either on a given component or on the
 * first live one of a node.
 */
#include "game/utils/lerp_extensions.h"

#include "engine/core/time.h"

#include <algorithm>

namespace Utils {

engine::Routine LerpExtensions::Lerp(float time, Block block, bool includeZero) {
    if (time <= 0.0f) {
        block(1.0f);
        co_return;
    }
    float timer = 0.0f;
    if (includeZero) {
        block(0.0f);
        co_await engine::Wait::NextFrame();
    }
    // Overshoot is clamped, so the loop ends on exactly 1: with time 0.15 and frames of 0.1 the
    // block gets 0.67, then 1.
    while (timer < time) {
        timer += engine::Time::DeltaTime();
        block(std::clamp(timer / time, 0.0f, 1.0f));
        co_await engine::Wait::NextFrame();
    }
}

engine::RoutineId LerpExtensions::LerpRoutine(engine::Node& node, float time, Block block, bool includeZero) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        engine::Component& component = node.ComponentAt(i);
        if (component.IsAlive()) {
            return LerpRoutine(component, time, std::move(block), includeZero);
        }
    }
    return {};
}

engine::RoutineId LerpExtensions::LerpRoutine(engine::Component& behaviour, float time, Block block, bool includeZero) {
    // Calling an empty std::function throws, so no routine is started for one.
    if (!block) {
        return {};
    }
    return behaviour.StartRoutine(Lerp(time, std::move(block), includeZero));
}

}  // namespace Utils
