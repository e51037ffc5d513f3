#pragma once
// The runner as the game sees it: ties the movement and the life keeper to the character's look
// and its animations. The game learns of a death through OnDeathEvent, raised when the death
// animation has ended (at once when the look has no animator), and only once per life.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/character_movement_controller.h"
#include "game/utils/animation/character_animator_controller.h"

namespace Games::Run {

class PlayerEntity final : public engine::Component {
public:
    PlayerEntity(CharacterMovementController& movementController, CharacterLifeController& lifeController,
                 engine::Node& viewContainer, float invincibilityDuration = 1.0f);

    engine::Event<> OnDeathEvent;

    // The player's tap.
    void InputTap();
    void SetViewCharacter(int characterId);
    void Revive();
    bool IsDead() const { return _lifeController && _lifeController->HpCount() <= 0; }

    CharacterMovementController& Movement() const { return *_movementController; }
    CharacterLifeController& Life() const { return *_lifeController; }

    void Awake() override;

private:
    void OnHpCountChange(int count);
    void OnHit();
    void OnEnemyKilled();
    void StartInvincibility();
    engine::Routine Invincibility();

    engine::Ref<CharacterMovementController> _movementController;
    engine::Ref<CharacterLifeController> _lifeController;
    engine::Ref<engine::Node> _viewContainer;
    float _invincibilityDuration;
    engine::Ref<Game::Animation::CharacterAnimatorController> _characterAnimator;
    int _enemyDestroyCount = 0;
    bool _deathRequested = false;  // set when the death is passed on, cleared by Revive
    engine::RoutineId _invincibilityRoutine;
    engine::Subscription _onHpChange;
    engine::Subscription _onHit;
    engine::Subscription _onEnemyKilled;
};

}  // namespace Games::Run
