#pragma once
// Runs one StackJump game: dresses the character, starts the blocks and the music, hands a death to
// the end of the game a second later and revives the character on the block it last stood on.
//
// The end-of-game flow is reached only through OfferRevive and ShowResults, the two places the
// shared end-of-game popups plug in.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>

namespace StackJump {

class BackgroundGradient;
class BlocksController;
class PlayerController;
class ResultsPanel;
class ScoreController;

class GameController final : public engine::Component {
public:
    struct Parts {
        PlayerController* player = nullptr;
        BlocksController* blocksController = nullptr;
        ScoreController* scoreController = nullptr;
        BackgroundGradient* backgroundGradient = nullptr;
        ResultsPanel* results = nullptr;
    };

    // Raised when the game is over and paid out (Collect pressed), before "MainScene" loads.
    engine::Event<std::int32_t> OnGamePaidEvent;

    explicit GameController(const Parts& parts);

    bool PlayerRevived() const { return _playerRevived; }
    // Opens the pause popup unless the character is dead. TODO(issue 15): the pause popup.
    void Pause();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerDeath();
    void ShowEndPopup();
    void OfferRevive();
    void ShowResults();
    void OnRevive();

    engine::Ref<PlayerController> _player;
    engine::Ref<BlocksController> _blocksController;
    engine::Ref<ScoreController> _scoreController;
    engine::Ref<BackgroundGradient> _backgroundGradient;
    engine::Ref<ResultsPanel> _results;
    bool _playerRevived = false;                            // set by the revive; the second death goes straight to the results
    glm::quat _lastPlayerRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the character's rotation at its death
    engine::Subscription _onDeath;
};

}  // namespace StackJump
