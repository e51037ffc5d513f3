/*
 * Links the runner's life controller to its look and to the rest of the game. Awake subscribes to
 * hits, health changes and kills; these start animations, a spell of invincibility or a voice
 * line, and at zero health lead to OnDeathEvent. Revive undoes the death state so that the cycle
 * can start again.
 */
#include "game/games/run/player_entity.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/games/run/tutorial_flag.h"
#include "game/games/run/voice_lines.h"
#include "game/meta/character_looks.h"

namespace Games::Run {

PlayerEntity::PlayerEntity(CharacterMovementController& movementController, CharacterLifeController& lifeController,
                           engine::Node& viewContainer, float invincibilityDuration)
    : _movementController(movementController),
      _lifeController(lifeController),
      _viewContainer(viewContainer),
      _invincibilityDuration(invincibilityDuration) {}

void PlayerEntity::Awake() {
    _onHpChange = _lifeController->OnHpCountChangeEvent.Add([this](int count) { OnHpCountChange(count); });
    _onHit = _lifeController->OnGetHit.Add([this] { OnHit(); });
    _onEnemyKilled = _lifeController->OnEnemyKilledEvent.Add([this] { OnEnemyKilled(); });
}

void PlayerEntity::InputTap() { _movementController->ChangeLine(); }

void PlayerEntity::SetViewCharacter(int characterId) {
    for (std::size_t i = 0; i < _viewContainer->ChildCount(); ++i) {
        engine::Destroy(_viewContainer->Child(i));
    }
    engine::Node& look = CreateCharacterLook(characterId, *_viewContainer);
    _characterAnimator = look.GetComponent<Game::Animation::CharacterAnimatorController>();
    // A look without an animator is allowed, which is why the other methods test for one too.
    if (_characterAnimator) {
        _characterAnimator->ToggleRunAnim(true);
    }
}

void PlayerEntity::OnHpCountChange(int count) {
    if (count > 0 || _deathRequested) {
        return;
    }
    // Further reports of zero health are ignored until Revive clears this, so one death raises one
    // event.
    _deathRequested = true;
    if (!_characterAnimator) {
        OnDeathEvent.Raise();
        return;
    }
    _characterAnimator->ToggleRunAnim(false);
    // Listeners hear of the death through the animation's callback; without an animator it is
    // raised at once above.
    _characterAnimator->PlayDeath([this] { OnDeathEvent.Raise(); });
}

void PlayerEntity::OnHit() {
    if (_characterAnimator) {
        _characterAnimator->PlayOnHit();
    }
    // The hit that takes the last health starts no invincibility; OnHpCountChange handles the
    // death.
    if (_lifeController->HpCount() > 0) {
        StartInvincibility();
    }
}

void PlayerEntity::OnEnemyKilled() {
    // Plays on kills 1, 4, 7 and so on. The count is tested first, so kills during the tutorial
    // move it on too.
    if (_enemyDestroyCount++ % 3 == 0 && TutorialFlag::IsTutorialPassed()) {
        PlayPositiveVoice();
    }
}

void PlayerEntity::Revive() {
    _lifeController->Revive(CharacterLifeController::kMaxHp);
    _deathRequested = false;
    StartInvincibility();
    if (_characterAnimator) {
        _characterAnimator->ToggleRunAnim(true);
    }
}

void PlayerEntity::StartInvincibility() {
    // An older countdown left running would end first and switch off the new invincibility early.
    StopRoutine(_invincibilityRoutine);
    // Within the call: a second hazard in the same physics step already finds the runner invincible.
    _lifeController->SetInvincibility(true);
    _invincibilityRoutine = StartRoutine(Invincibility());
}

engine::Routine PlayerEntity::Invincibility() {
    _lifeController->SetInvincibility(true);
    if (_characterAnimator) {
        _characterAnimator->ToggleInvincibilityEffect(true);
    }
    float left = _invincibilityDuration;
    // Counted in whole frames: 0.05 s at 0.02 s a frame lasts three.
    while (left > 0.0f) {
        co_await engine::Wait::NextFrame();
        left -= engine::Time::DeltaTime();
    }
    _lifeController->SetInvincibility(false);
    if (_characterAnimator) {
        _characterAnimator->ToggleInvincibilityEffect(false);
    }
}

}  // namespace Games::Run
