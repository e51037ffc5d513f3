/*
 * Ties the parts of a round together through events and delayed calls. Start hands the parts to
 * each other and sends the first block, at once or after the ready moment. A death stops the
 * blocks immediately and opens a popup one second later, chosen by _playerRevived; the flow's
 * revive event then leads to OnRevive, which puts the character back and lets the blocks come
 * again. Both delayed calls hold a handle to this component, not a plain pointer, so they do
 * nothing once it is gone.
 */
#include "game/games/stackjump/game_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/games/stackjump/background_gradient.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/score_controller.h"
#include "game/meta/character_container_manager.h"
#include "game/saves/user_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/types.h"
#include "game/startup/async_processor.h"
#include "game/ui/popups/pause_popup.h"

#include <string>

namespace StackJump {

using PlayerSavesResource::UserDataManager;

GameController::GameController(const Parts& parts)
    : _player(parts.player),
      _blocksController(parts.blocksController),
      _scoreController(parts.scoreController),
      _backgroundGradient(parts.backgroundGradient),
      _readySeconds(parts.readySeconds),
      _resumeCount(parts.resumeCount) {}

void GameController::Awake() {
    _onDeath = _player->OnPlayerDeathEvent.Add([this] { OnPlayerDeath(); });
}

void GameController::Start() {
    const int characterId = UserDataManager::UserSelectedCharacterId();
    // The look's offset follows the character's name (only the bird's sits lower), not its id.
    const bool known = CharacterContainerManager::HasCharacterData(characterId);
    _player->SetViewCharacter(characterId, known ? CharacterContainerManager::GetCharacterData(characterId).Name() : "");
    _scoreController->Initialise(*_player);
    _endOfGameFlow.Initialise(UserDataManager::UserSelectedGame(), *_scoreController, *_backgroundGradient);
    _onRevive = _endOfGameFlow.OnReviveEvent.Add([this] { OnRevive(); });
    // Before any StartSpawn, as the first block already asks for the zone to choose its look.
    _blocksController->Initialise(*_backgroundGradient);
    if (_readySeconds > 0.0f) {
        AsyncProcessor::Invoke(
            [self = engine::Ref<GameController>(this)] {
                if (self) {
                    self->StartSpawn();
                }
            },
            _readySeconds);
    } else {
        StartSpawn();
    }
    AnalyticsManager::MiniGameStart(std::string(ToString(EMiniGame::StackJump)));
    Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::JumpMusic});
}

void GameController::StartSpawn() {
    // Keeps a second call from adding another first block to the tower.
    if (_spawning) {
        return;
    }
    _spawning = true;
    _blocksController->StartSpawn();
}

void GameController::OnDestroy() {
    _onDeath.Reset();
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        music->Stop();
    }
}

void GameController::Pause() {
    if (_player && _player->IsDead()) {
        return;
    }
    _endOfGameFlow.ShowPausePopup();
    // There may be no popup to set up, so the pointer is tested before the countdown is passed on.
    if (UI::Popups::PausePopup* popup = _endOfGameFlow.CurrentPausePopup()) {
        popup->SetResumeCount(_resumeCount);
    }
}

void GameController::OnPlayerDeath() {
    // Kept now, as the character stays active for the second before the popup and its rotation may
    // still change; OnRevive puts this one back.
    _lastPlayerRotation = _player->GetNode().LocalRotation();
    // The delay may outlive this scene: the callback checks its handle first.
    AsyncProcessor::Invoke(
        [self = engine::Ref<GameController>(this)] {
            if (self) {
                self->ShowEndPopup();
            }
        },
        1.0f);
    _blocksController->PauseSpawning();
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Lose);
}

void GameController::ShowEndPopup() {
    if (!_player) {
        return;
    }
    _player->GetNode().SetActive(false);
    // Still false at the first death, so that one offers a revive; OnRevive sets it for the rest
    // of the game, and later deaths go to the rewards.
    if (_playerRevived) {
        ShowResults();
    } else {
        OfferRevive();
    }
}

void GameController::OfferRevive() { _endOfGameFlow.ShowRestartPopup(); }

void GameController::ShowResults() { _endOfGameFlow.ShowRewardsPopup(); }

void GameController::OnRevive() {
    if (!_player) {
        return;
    }
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Revive);
    engine::Node& character = _player->GetNode();
    // Only the height of the last landing is kept; x and z return to the tower's axis, wherever
    // the character was knocked to.
    character.SetLocalPosition({0.0f, _player->LastGroundCheck().y, 0.0f});
    character.SetLocalRotation(_lastPlayerRotation);
    _player->Revive();
    _playerRevived = true;
    character.SetActive(true);
    // Last, because the spawner compares its blocks with the character's height to decide which to
    // hide: the character must already stand at its revive position, not where it died.
    _blocksController->UnpauseSpawning();
}

}  // namespace StackJump
