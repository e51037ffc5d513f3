#pragma once
// How the mini-games drive a character look: run on and off, hit, death with a completion
// callback, jump, fall, land, and blinking while invincible. Sits on the look's root beside its
// StateMachine (which runs CharacterStateGraph()).
//
//   if (auto* animator = look.GetComponent<Game::Animation::CharacterAnimatorController>()) {
//       animator->ToggleRunAnim(true);
//       animator->PlayDeath([this] { OnDeathEvent.Raise(); });
//   }

#include "game/utils/animation/base_animation_controller.h"

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <functional>
#include <vector>

namespace engine {
class MeshRenderer;
class StateMachine;
}  // namespace engine

namespace Game::Animation {

class CharacterAnimatorController final : public BaseAnimationController {
public:
    void Awake() override;

    void ToggleRunAnim(bool toggleRun);
    void PlayOnHit();
    void PlayDash() {}
    // `onComplete` (may be empty) runs once, when the death clip reports its end. A second call
    // before that end takes the place of the first.
    void PlayDeath(std::function<void()> onComplete);
    // Switches to "Jumping" at once and then runs `onPrepareComplete` (may be empty) before returning.
    void PlayJump(const std::function<void()>& onPrepareComplete);
    void PlayFalling();
    void PlayFallingEnd();
    // Blinks the whole look every 0.1 s of game time while on; off always leaves it shown.
    void ToggleInvincibilityEffect(bool active);

    void OnDisable() override;

private:
    engine::StateMachine* Machine();
    void Show(bool shown);
    engine::Routine Blink();

    engine::Ref<engine::StateMachine> _animator;
    // Every part of the look: a look is built of several shapes, and blinking one would leave the rest.
    std::vector<engine::Ref<engine::MeshRenderer>> _renderers;
    bool _found = false;
    engine::RoutineId _blinkRoutine;
    std::function<void()> _onDeathComplete;  // set by PlayDeath until the death clip ends
    engine::Subscription _deathWatch;
};

}  // namespace Game::Animation
