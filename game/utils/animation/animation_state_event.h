#pragma once
// A behaviour on one state of a look's state machine that reports to the look's
// BaseAnimationController. The controller is looked up on the machine's node on the first callback
// and kept; without one no report is made.

#include "game/utils/animation/base_animation_controller.h"

#include "engine/anim/state_machine.h"
#include "engine/core/object.h"

#include <cstdint>

namespace Game::Animation {

class AnimationStateEvent : public engine::StateBehaviour {
public:
    enum class TypesOfEvent : std::uint8_t { Start = 0, CustomTimePosition = 1, End = 2, Exit = 3 };

    AnimationStateEvent(TypesOfEvent type, float normalizedTime) : eventNormalizedTime(normalizedTime), eventToFire(type) {}

    // The point of the state's normalised time for CustomTimePosition and End.
    float eventNormalizedTime = 1.0f;
    TypesOfEvent eventToFire = TypesOfEvent::Start;

    BaseAnimationController* Controller() const { return _controller.Get(); }

    void OnEnter(engine::StateMachine& machine, const engine::StateInfo& state) override;
    void OnUpdate(engine::StateMachine& machine, const engine::StateInfo& state) override;
    // Also puts the machine's playback speed back to 1.
    void OnExit(engine::StateMachine& machine, const engine::StateInfo& state) override;

protected:
    void FindController(engine::StateMachine& machine);

private:
    engine::Ref<BaseAnimationController> _controller;
};

}  // namespace Game::Animation
