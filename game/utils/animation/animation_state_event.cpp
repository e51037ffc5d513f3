/*
 * Finds the look's controller on behalf of derived behaviours, which make the actual reports.
 */
#include "game/utils/animation/animation_state_event.h"

#include "engine/core/node.h"

namespace Game::Animation {

void AnimationStateEvent::FindController(engine::StateMachine& machine) {
    // An empty reference is looked up again on the next callback.
    if (!_controller) {
        _controller = machine.GetNode().GetComponent<BaseAnimationController>();
    }
}

void AnimationStateEvent::OnEnter(engine::StateMachine& machine, const engine::StateInfo& /*state*/) { FindController(machine); }

void AnimationStateEvent::OnUpdate(engine::StateMachine& machine, const engine::StateInfo& /*state*/) { FindController(machine); }

void AnimationStateEvent::OnExit(engine::StateMachine& machine, const engine::StateInfo& /*state*/) {
    FindController(machine);
    // Applies even without a controller, so a speed set for this state does not carry over.
    machine.SetSpeed(1.0f);
}

}  // namespace Game::Animation
