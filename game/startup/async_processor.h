#pragma once
// Runs an action once after a delay of game time, on the main thread. One instance per App,
// placed in the start-up scene; it survives scene loads.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <functional>

class AsyncProcessor final : public engine::Component {
public:
    // Runs `action` after `delayInSeconds` of game time (frozen while the time scale is 0). An empty
    // action waits and then does nothing. Makes the instance if the start-up scene did not.
    static void Invoke(std::function<void()> action, float delayInSeconds);

    void Awake() override;

private:
    static AsyncProcessor& Instance();
    engine::Routine Delayed(std::function<void()> action, float delayInSeconds);
};
