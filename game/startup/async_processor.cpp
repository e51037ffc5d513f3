/*
 * Runs delayed actions as routines on one shared component, made on first use if none exists yet.
 */
#include "game/startup/async_processor.h"

#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"

void AsyncProcessor::Awake() { engine::ClaimSingleInstance(*this, engine::InstanceSlot<AsyncProcessor>()); }

AsyncProcessor& AsyncProcessor::Instance() {
    engine::Ref<AsyncProcessor>& instance = engine::InstanceSlot<AsyncProcessor>();
    if (!instance) {
        // Awake must have filled the slot by the time AddComponent returns, since it is
        // dereferenced next.
        engine::Scenes::Active().CreateNode("AsyncProcessor").AddComponent<AsyncProcessor>();
    }
    return *instance;
}

void AsyncProcessor::Invoke(std::function<void()> action, float delayInSeconds) {
    AsyncProcessor& self = Instance();
    self.StartRoutine(self.Delayed(std::move(action), delayInSeconds));
}

// Parameters are taken by value so that they live in the coroutine across the wait; a reference
// could dangle by then.
engine::Routine AsyncProcessor::Delayed(std::function<void()> action, float delayInSeconds) {
    co_await engine::Wait::Seconds(delayInSeconds);
    if (action) {
        action();
    }
}
