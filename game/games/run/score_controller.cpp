/*
 * Keeps the running and best scores and reports changes through events and the score label.
 * Distance awards and EnemyKilled both go through IncreaseScore, which applies the doubler, so
 * listeners receive the amount really added. A touched pickup sets the timer that Update runs
 * down. Start has to come first, as it subscribes and loads the best score that IncreaseScore
 * compares against.
 */
#include "game/games/run/score_controller.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/distance_score.h"
#include "game/games/run/pickups.h"
#include "game/games/run/tutorial_flag.h"
#include "game/games/run/voice_lines.h"
#include "game/saves/player_data.h"
#include "game/shared/types.h"

#include <fmt/format.h>

namespace Games::Run {

using PlayerSavesResource::PlayerData;

BestScoreStore BestScoreStore::Saves() {
    return {[] { return PlayerData::GetHighScore(EMiniGame::Run, 0); },
            [](int best) { PlayerData::SetNewHighScore(EMiniGame::Run, best); }};
}

ScoreController::ScoreController(DistanceScore& distanceScore, Difficulty& difficulty,
                                 Utils::TriggerColliderWrapper& colliderWrapper, engine::Label& scoreText,
                                 Utils::FloatingTextController& floatingText, BestScoreStore store)
    : _distanceScore(distanceScore),
      _difficulty(difficulty),
      _colliderWrapper(colliderWrapper),
      _scoreText(scoreText),
      _floatingText(floatingText),
      _store(std::move(store)) {}

void ScoreController::Start() {
    _onEnter = _colliderWrapper->OnTriggerEnterEvent.Add([this](engine::Collider& other) { OnTriggerEntered(other); });
    _onDistance = _distanceScore->CollectScore.Add([this](int points) { IncreaseScore(points); });
    _highScore.SetScore(_store.read ? _store.read() : 0);
}

void ScoreController::Update() { _scorePickupTimer -= engine::Time::DeltaTime(); }

void ScoreController::IncreaseScore(int points, bool /*showFloatingText*/) {
    // The timer runs on below zero between pickups, so only a positive value doubles: 3 points
    // become 6, and the event reports 6.
    if (_scorePickupTimer > 0.0f) {
        points *= 2;
    }
    const std::int64_t total = _score.Score() + points;
    _score.SetScore(total);
    OnScoreIncreasedEvent.Raise(static_cast<int>(total), points);
    _scoreText->SetText(fmt::format("{}", total));
    // A tie is not a new best: with 10 stored, the total has to reach 11. The event then comes
    // once, while the best keeps rising with the total.
    if (total > _highScore.Score()) {
        _highScore.SetScore(total);
        if (!_highScoreSet) {
            _highScoreSet = true;
            OnNewHighScoreSetEvent.Raise(static_cast<int>(total));
        }
    }
}

void ScoreController::EnemyKilled() {
    _floatingText->ShowFloatingText(1);
    IncreaseScore(1);
}

void ScoreController::OnTriggerEntered(engine::Collider& other) {
    auto* points = other.GetNode().GetComponent<PointsPickup>();
    if (!points) {
        return;
    }
    points->DeSpawn();
    _floatingText->ShowFloatingText(1);
    // The test stops before the increment until the tutorial is passed, so earlier pickups are not
    // counted; after that the 3rd, 6th and 9th play a voice line.
    if (TutorialFlag::IsTutorialPassed() && ++_scorePickupCount % 3 == 0) {
        PlayPositiveVoice();
    }
    // Set rather than added: a second pickup restarts the full duration instead of extending what
    // is left.
    _scorePickupTimer = static_cast<float>(_difficulty->Settings().PowerupDurationInSeconds);
}

void ScoreController::OnDisable() {
    if (_highScoreSet && !_stored && _store.write) {
        _stored = true;
        _store.write(static_cast<int>(_highScore.Score()));
    }
}

void ScoreController::OnDestroy() {
    _onEnter.Reset();
    _onDistance.Reset();
}

}  // namespace Games::Run
