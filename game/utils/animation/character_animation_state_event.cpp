/*
 * Turns the state machine's callbacks into controller reports, with eventToFire choosing which
 * callback may report. On entry and exit the base call comes first, so that the controller has
 * been looked up before it is read.
 */
#include "game/utils/animation/character_animation_state_event.h"

namespace Game::Animation {

void CharacterAnimationStateEvent::OnEnter(engine::StateMachine& machine, const engine::StateInfo& state) {
    _customEndLock = false;
    AnimationStateEvent::OnEnter(machine, state);
    if (eventToFire == TypesOfEvent::Start && Controller()) {
        Controller()->StartAnimationEvent(characterClip);
    }
}

void CharacterAnimationStateEvent::OnUpdate(engine::StateMachine& machine, const engine::StateInfo& state) {
    if (_customEndLock) {
        return;
    }
    AnimationStateEvent::OnUpdate(machine, state);
    BaseAnimationController* controller = Controller();
    // Strict, so a point of 0.95 fires on the first update past 0.95; a state left earlier skips
    // it.
    if (!controller || state.normalizedTime <= eventNormalizedTime) {
        return;
    }
    if (eventToFire == TypesOfEvent::CustomTimePosition) {
        // Set before the report, so a listener that leads back into this update does not get it
        // twice.
        _customEndLock = true;
        controller->CustomTimeEvent(characterClip);
    } else if (eventToFire == TypesOfEvent::End) {
        _customEndLock = true;
        controller->ExitAnimationEvent(characterClip);
    }
}

void CharacterAnimationStateEvent::OnExit(engine::StateMachine& machine, const engine::StateInfo& state) {
    AnimationStateEvent::OnExit(machine, state);
    if (eventToFire == TypesOfEvent::Exit && Controller()) {
        Controller()->ExitAnimationEvent(characterClip);
    }
}

}  // namespace Game::Animation
