/*
 * Turns trigger contacts into landings and deaths and decides when the character may jump. Jump
 * clears _canJump, and a ground contact or the end of the jump time sets it again. A death
 * disables both triggers until Revive. The animator is checked before each use, so the rules work
 * without a look.
 */
#include "game/games/stackjump/player_controller.h"

#include "engine/core/node.h"
#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/games/stackjump/contact_checks.h"
#include "game/games/stackjump/jump_logic.h"
#include "game/meta/character_looks.h"
#include "game/utils/animation/character_animator_controller.h"

namespace StackJump {

using Game::Animation::CharacterAnimatorController;

PlayerController::PlayerController(GroundCheck& groundCheck, DeathCheck& deathCheck, engine::Node& viewContainer,
                                   JumpLogic& jumpLogic)
    : _groundCheck(groundCheck), _deathCheck(deathCheck), _viewContainer(viewContainer), _jumpLogic(jumpLogic) {}

void PlayerController::Start() {
    // The ground check raises its reset before its advance, so the jump is stopped and the
    // position stored before OnPlayerLandedEvent goes out.
    _onGroundReset = _groundCheck->OnGroundCheckResetEvent.Add([this] { OnGroundReset(); });
    _onAdvance = _groundCheck->OnPlayerAdvanceEvent.Add([this] { OnAdvance(); });
    _onDeath = _deathCheck->OnDeathEvent.Add([this](engine::Collider&) { OnDeath(); });
}

void PlayerController::SetViewCharacter(int characterId, std::string_view name) {
    if (_look) {
        engine::Destroy(*_look);
    }
    engine::Node& look = CreateCharacterLook(characterId, *_viewContainer);
    _look = look;
    _characterAnimator = look.GetComponentInChildren<CharacterAnimatorController>(true);
    if (name == "Bird") {
        look.SetLocalPosition(look.LocalPosition() - glm::vec3(0.0f, kBirdDrop, 0.0f));
    }
}

void PlayerController::Jump() {
    if (!_canJump || _isDead) {
        return;
    }
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::StackJumpJump, std::nullopt, false);
    _canJump = false;
    // Jumps with or without a look: a character left unable to jump would be stuck for the game.
    if (_characterAnimator) {
        _characterAnimator->PlayJump({});
    }
    // The falling callback holds the animator that began the jump, while the end callback reads
    // the member and so follows a look swapped in meanwhile.
    _jumpLogic->Jump(
        [animator = _characterAnimator] {
            if (animator) {
                animator->PlayFalling();
            }
        },
        [this] {
            if (_characterAnimator) {
                _characterAnimator->PlayFallingEnd();
            }
            // Gives the jump back when its time runs out without a landing. A landing drops this
            // callback through Reset, and OnGroundReset does its work instead.
            _canJump = true;
        });
}

void PlayerController::OnGroundReset() {
    _jumpLogic->Reset();
    // A dead character's jump is still stopped, but its position is not stored, so the revive
    // height remains that of the last landing alive.
    if (_isDead) {
        return;
    }
    // Read after Reset, so it includes the snap to a whole height.
    _lastGroundCheck = GetNode().WorldPosition();
    if (_characterAnimator) {
        _characterAnimator->PlayFallingEnd();
    }
    _canJump = true;
}

void PlayerController::OnAdvance() {
    OnPlayerLandedEvent.Raise();
    Audio::VibrationsManager::PlayVibration();
}

void PlayerController::OnDeath() {
    if (_isDead) {
        return;
    }
    // Triggers and flag change before the event is raised, so listeners already see IsDead as true
    // and further contacts cannot report a second death.
    _groundCheck->SetEnabled(false);
    _deathCheck->SetEnabled(false);
    _isDead = true;
    Audio::VibrationsManager::PlayVibration();
    OnPlayerDeathEvent.Raise();
}

void PlayerController::Revive() {
    // A death in mid-jump leaves this false, and the revived character must be able to jump
    // without waiting for a contact.
    _canJump = true;
    _isDead = false;
    _groundCheck->SetEnabled(true);
    _deathCheck->SetEnabled(true);
}

}  // namespace StackJump
