/*
 * Both LerpCoroutine forms end in one routine, Lerp, which adds up frame times and passes on the
 * clamped share.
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
    while (timer < time) {
        timer += engine::Time::DeltaTime();
        // For 0.15 s at 0.1 s a frame the block gets 0.67 and then 1, the clamp cutting 1.33.
        block(std::clamp(timer / time, 0.0f, 1.0f));
        co_await engine::Wait::NextFrame();
    }
}

engine::RoutineId LerpExtensions::LerpCoroutine(engine::Node& gameObj, float time, Block block, bool includeZero) {
    // The first live component hosts the tween, so disabling that one stops it.
    for (std::size_t i = 0; i < gameObj.ComponentCount(); ++i) {
        engine::Component& component = gameObj.ComponentAt(i);
        if (component.IsAlive()) {
            return LerpCoroutine(component, time, std::move(block), includeZero);
        }
    }
    return {};
}

engine::RoutineId LerpExtensions::LerpCoroutine(engine::Component& behaviour, float time, Block block, bool includeZero) {
    // Lerp calls the block unchecked, and an empty std::function would throw.
    if (!block) {
        return {};
    }
    return behaviour.StartRoutine(Lerp(time, std::move(block), includeZero));
}

}  // namespace Utils
