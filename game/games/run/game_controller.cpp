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
#include "game/games/run/segment_spawners.h"
#include "game/saves/user_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/types.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace Games::Run {

using PlayerSavesResource::UserDataManager;

GameController::GameController(PlayerEntity& player, ScoreController& scoreController, Difficulty& zoneCounter,
                               ResultsPanel results, PausePanel pause)
    : _player(player), _scoreController(scoreController), _zoneCounter(zoneCounter), _results(results), _pause(pause) {}

void GameController::Awake() {
    // A run that ended without a revive left the despawn count paused; a new scene starts it again.
    DespawnTimer::_pause = false;
    _onDeath = _player->OnDeathEvent.Add([this] { OnPlayerDeath(); });
    if (_results.root) {
        _results.root->SetActive(false);
    }
    if (_pause.root) {
        _pause.root->SetActive(false);
    }
    if (_results.collect) {
        _onCollect = _results.collect->OnClick.Add([this] { Collect(); });
    }
    if (_pause.resume) {
        _onResume = _pause.resume->OnClick.Add([this] {
            engine::Time::SetTimeScale(1.0f);
            _pause.root->SetActive(false);
        });
    }
}

void GameController::Start() {
    _player->SetViewCharacter(UserDataManager::UserSelectedCharacterId());
    AnalyticsManager::MiniGameStart(std::string(ToString(EMiniGame::Run)));
    Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::RunMusic});
}

void GameController::Pause() {
    if (_player->IsDead() || _resultsShown || !_pause.root) {
        return;
    }
    engine::Time::SetTimeScale(0.0f);
    _pause.root->SetActive(true);
}

void GameController::OnPlayerDeath() {
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Lose);
    DespawnTimer::_pause = true;
    // No revive offer exists yet: both the first death and one after a revive end the game here.
    ShowResults();
}

void GameController::Revive() {
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::Revive);
    DespawnTimer::_pause = false;
    _player->Revive();
    _playerRevived = true;
}

int GameController::RewardCoins() const { return static_cast<int>(std::max<std::int64_t>(10, _scoreController->ScoreCount())); }

void GameController::ShowResults() {
    if (_resultsShown) {
        return;
    }
    _resultsShown = true;
    const auto score = _scoreController->ScoreCount();
    AnalyticsManager::MiniGameComplete(std::string(ToString(EMiniGame::Run)), static_cast<int>(score), _zoneCounter->ZoneCount());
    if (!_results.root) {
        return;
    }
    _results.score->SetText(fmt::format("{}", score));
    _results.coins->SetText(fmt::format("+{}", RewardCoins()));
    _results.root->SetActive(true);
}

void GameController::Collect() {
    if (_collected) {
        return;
    }
    _collected = true;
    UserDataManager::AddCoin(RewardCoins());
    engine::log::Info("[Run] Collected {} coins for a score of {}", RewardCoins(), _scoreController->ScoreCount());
    engine::Scenes::Load("MainScene");
}

void GameController::OnDestroy() {
    engine::Time::SetTimeScale(1.0f);
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        music->Stop();
    }
}

}  // namespace Games::Run
