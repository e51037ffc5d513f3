#pragma once
// The StackJump score: each landing on a new block scores 1 plus the combo bonus of consecutive
// perfect stacks, doubled while a pickup's doubler runs. Keeps the best score and stores it when
// the game ends. It is the game's score keeper.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/games/shared/score_counters.h"
#include "game/games/shared/secured_score.h"

namespace Utils {
class FloatingTextController;
}

namespace UI::Popups {
class X2Popup;
}

namespace StackJump {

class BlocksController;
class PlayerController;

class ScoreController final : public engine::Component, public Games::IScoreCounter {
public:
    engine::Event<> OnSetHighScoreEvent;
    engine::Event<int> OnComboChangeEvent;
    engine::Event<int> OnScoreChangeEvent;
    engine::Event<int> OnPointsAddedEvent;

    // `x2Popup` may be null: no doubling indicator on screen.
    ScoreController(BlocksController& blocksController, Utils::FloatingTextController& floatingText);

    // Combo points for a combo count (after the landing's increment).
    static int ComboPointsFor(int comboCount);

    void Initialise(PlayerController& player);

    std::int64_t ScoreCount() const override { return _score.Score(); }
    std::int64_t HighScore() const { return _highScore.Score(); }
    int ComboCount() const { return _comboCount; }
    int ComboPoints() const { return _comboPoints; }
    float PickupTimer() const { return _pickupTimer; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetComboPoints(int points);
    void OnPlayerLanded();
    void OnPickupCollected();
    void PlayPositiveVoice();

    engine::Ref<BlocksController> _blocksController;
    engine::Ref<Utils::FloatingTextController> _floatingText;
    engine::Ref<UI::Popups::X2Popup> _x2Popup;  // made at Start, shown while the doubler runs, hidden between
    engine::Ref<PlayerController> _player;      // set by Initialise
    Games::SecuredScore _score;
    Games::SecuredScore _highScore;
    int _comboCount = 0;
    int _comboPoints = 0;
    int _pickupCounter = 0;       // pickups collected after the tutorial, for voice lines
    bool _blockCentered = false;  // set by any block reaching the axis, cleared by each landing
    bool _highScoreSet = false;   // the score passed the stored best in this game
    float _pickupTimer = 0.0f;    // seconds of doubling left; doubling while above 0
    engine::Subscription _onBlockCentered;
    engine::Subscription _onPlayerLanded;
    engine::Subscription _onPickupCollected;
};

}  // namespace StackJump
