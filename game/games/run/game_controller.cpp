/*
 * Ties the runner's death and the end-of-game flow into one loop. Awake subscribes to both sides,
 * and Start then gives the flow the score and zone counters it reports on. A death opens a popup,
 * and a granted revive comes back through OnReviveEvent and puts the runner in play again.
 */
#include "game/games/run/game_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"
#include "game/saves/user_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/types.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace Games::Run {

using PlayerSavesResource::UserDataManager;

GameController::GameController(PlayerEntity& player, ScoreController& scoreController, Difficulty& zoneCounter)
    : _player(player), _scoreController(scoreController), _zoneCounter(zoneCounter) {}

void GameController::Awake() {
    _onDeath = _player->OnDeathEvent.Add([this] { OnPlayerDeath(); });
    _onRevive = _endOfGameFlow.OnReviveEvent.Add([this] { Revive(); });
}

void GameController::Start() {
    _player->SetViewCharacter(UserDataManager::UserSelectedCharacterId());
    _endOfGameFlow.Initialise(UserDataManager::UserSelectedGame(), *_scoreController, *_zoneCounter);
    AnalyticsManager::MiniGameStart(std::string(ToString(EMiniGame::Run)));
    Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::RunMusic});
}

void GameController::Pause() {
    // PlayerEntity may raise OnDeathEvent only after its death animation, so _resultsShown alone
    // would leave that stretch open to pausing.
    if (_player->IsDead() || _resultsShown) {
        return;
    }
    _endOfGameFlow.ShowPausePopup();
}

void GameController::OnPlayerDeath() {
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Lose);
    _resultsShown = true;
    // The flag is not cleared again, so a second death in the same game goes straight to the
    // rewards.
    if (_playerRevived) {
        _endOfGameFlow.ShowRewardsPopup();
    } else {
        _endOfGameFlow.ShowRestartPopup();
    }
}

void GameController::Revive() {
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Revive);
    _player->Revive();
    _playerRevived = true;
    _resultsShown = false;
}

void GameController::OnDestroy() {
    // The time scale is engine-wide and outlives this component, so it is put back for whatever
    // scene follows.
    engine::Time::SetTimeScale(1.0f);
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        music->Stop();
    }
}

}  // namespace Games::Run
