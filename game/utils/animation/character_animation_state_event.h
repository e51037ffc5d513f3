#pragma once
// The state report of a character look: names its clip and reports each custom point or end at
// most once per entry into the state.

#include "game/utils/animation/animation_state_event.h"

namespace Game::Animation {

class CharacterAnimationStateEvent final : public AnimationStateEvent, public IAnimation {
public:
    CharacterAnimationStateEvent(AnimationClipKey clip, TypesOfEvent type, float normalizedTime = 1.0f)
        : AnimationStateEvent(type, normalizedTime), characterClip(clip) {}

    AnimationClipKey characterClip;

    AnimationClipKey Clip() const override { return characterClip; }
    void SetClip(AnimationClipKey clip) override { characterClip = clip; }

    void OnEnter(engine::StateMachine& machine, const engine::StateInfo& state) override;
    void OnUpdate(engine::StateMachine& machine, const engine::StateInfo& state) override;
    void OnExit(engine::StateMachine& machine, const engine::StateInfo& state) override;

private:
    bool _customEndLock = false;
};

}  // namespace Game::Animation
