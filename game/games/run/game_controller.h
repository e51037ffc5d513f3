#pragma once
// One Run game from its first frame to the payout: dresses the runner in the selected character,
// starts the music and the analytics record, hands the death to the end of the game and revives the
// runner when a revive is granted (one a game).
//
// The end of a game goes through OnPlayerDeath -> ShowResults, the one place the end-of-game flow
// plugs in. Until it does, ShowResults opens a plain results panel: the score, coins = max(10,
// score), and a Collect button that pays them and returns to "MainScene".

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace Games::Run {

class Difficulty;
class PlayerEntity;
class ScoreController;

struct ResultsPanel {
    engine::Ref<engine::Node> root;
    engine::Ref<engine::Label> score;
    engine::Ref<engine::Label> coins;
    engine::Ref<engine::Button> collect;
};

struct PausePanel {
    engine::Ref<engine::Node> root;
    engine::Ref<engine::Button> resume;
};

class GameController final : public engine::Component {
public:
    GameController(PlayerEntity& player, ScoreController& scoreController, Difficulty& zoneCounter, ResultsPanel results,
                   PausePanel pause);

    // Connected to the pause button; nothing while the runner is dead.
    void Pause();
    void Revive();
    bool PlayerRevived() const { return _playerRevived; }
    // The coins the results pay: max(10, score).
    int RewardCoins() const;
    bool ResultsShown() const { return _resultsShown; }
    const ResultsPanel& Results() const { return _results; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerDeath();
    void ShowResults();
    void Collect();

    engine::Ref<PlayerEntity> _player;
    engine::Ref<ScoreController> _scoreController;
    engine::Ref<Difficulty> _zoneCounter;
    ResultsPanel _results;
    PausePanel _pause;
    bool _playerRevived = false;
    bool _resultsShown = false;
    bool _collected = false;
    engine::Subscription _onDeath;
    engine::Subscription _onCollect;
    engine::Subscription _onResume;
};

}  // namespace Games::Run
