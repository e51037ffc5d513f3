#pragma once
// One Run game from its first frame to the payout: dresses the runner in the selected character,
// starts the music and the analytics record, hands each death to the end-of-game flow (the revive
// offer at the first, the rewards after a revive) and revives the runner when a revive is granted
// (one a game).

#include "game/ui/end_of_game_flow.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Games::Run {

class Difficulty;
class PlayerEntity;
class ScoreController;

class GameController final : public engine::Component {
public:
    GameController(PlayerEntity& player, ScoreController& scoreController, Difficulty& zoneCounter);

    // Connected to the pause button; nothing while the runner is dead.
    void Pause();
    void Revive();
    bool PlayerRevived() const { return _playerRevived; }
    // Whether the end-of-game flow is on screen (from a death until a revive).
    bool ResultsShown() const { return _resultsShown; }
    const UI::Popups::EndOfGameFlow& EndOfGame() const { return _endOfGameFlow; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerDeath();

    engine::Ref<PlayerEntity> _player;
    engine::Ref<ScoreController> _scoreController;
    engine::Ref<Difficulty> _zoneCounter;
    UI::Popups::EndOfGameFlow _endOfGameFlow;
    bool _playerRevived = false;
    bool _resultsShown = false;  // set by a death, cleared by the revive
    engine::Subscription _onDeath;
    engine::Subscription _onRevive;
};

}  // namespace Games::Run
