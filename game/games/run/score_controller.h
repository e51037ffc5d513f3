#pragma once
// The Run score: distance awards and destroyed hazards add points, doubled while a point pickup's
// doubler runs. Keeps the best score (announcing a new one once a game) and stores it when the
// scene ends. Both scores are held as SecuredScore.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "game/games/shared/score_counters.h"
#include "game/games/shared/secured_score.h"
#include "game/utils/floating_text_controller.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <functional>

namespace Games::Run {

class Difficulty;
class DistanceScore;

// Where the best score comes from and goes to: the player's saves unless a test gives its own.
struct BestScoreStore {
    std::function<int()> read;
    std::function<void(int)> write;
    static BestScoreStore Saves();
};

class ScoreController final : public engine::Component, public IScoreCounter {
public:
    ScoreController(DistanceScore& distanceScore, Difficulty& difficulty, Utils::TriggerColliderWrapper& colliderWrapper,
                    engine::Label& scoreText, Utils::FloatingTextController& floatingText,
                    BestScoreStore store = BestScoreStore::Saves());

    engine::Event<int> OnNewHighScoreSetEvent;
    engine::Event<int, int> OnScoreIncreasedEvent;  // new total, points just added

    std::int64_t ScoreCount() const override { return _score.Score(); }
    std::int64_t HighScore() const { return _highScore.Score(); }
    bool ScorePickupActive() const { return _scorePickupTimer > 0.0f; }
    float ScorePickupTimer() const { return _scorePickupTimer; }

    // `showFloatingText` has no effect; callers show their own text.
    void IncreaseScore(int points, bool showFloatingText = false);
    void EnemyKilled();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnTriggerEntered(engine::Collider& other);

    engine::Ref<DistanceScore> _distanceScore;
    engine::Ref<Difficulty> _difficulty;
    engine::Ref<Utils::TriggerColliderWrapper> _colliderWrapper;
    engine::Ref<engine::Label> _scoreText;
    engine::Ref<Utils::FloatingTextController> _floatingText;
    BestScoreStore _store;
    bool _highScoreSet = false;
    bool _stored = false;  // the best went to the saves (OnDisable may come again)
    float _scorePickupTimer = 0.0f;
    int _scorePickupCount = 0;
    SecuredScore _highScore{0};
    SecuredScore _score{0};
    engine::Subscription _onEnter;
    engine::Subscription _onDistance;
};

}  // namespace Games::Run
