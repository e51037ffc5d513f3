#pragma once
// Runs one StackJump game: dresses the character, starts the blocks and the music, hands a death to
// the end-of-game flow a second later (the revive offer at the first, the rewards after a revive)
// and revives the character on the block it last stood on.

#include "game/ui/end_of_game_flow.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>

namespace StackJump {

class BackgroundGradient;
class BlocksController;
class PlayerController;
class ScoreController;

class GameController final : public engine::Component {
public:
    struct Parts {
        PlayerController* player = nullptr;
        BlocksController* blocksController = nullptr;
        ScoreController* scoreController = nullptr;
        BackgroundGradient* backgroundGradient = nullptr;
        // A moment for the player to find the character before the first block slides in.
        float readySeconds = 0.0f;
        // Seconds counted down between Resume in the pause popup and play (0: at once).
        int resumeCount = 0;
    };

    explicit GameController(const Parts& parts);

    bool PlayerRevived() const { return _playerRevived; }
    // False during the ready moment, true once the first block has been sent.
    bool Spawning() const { return _spawning; }
    // Opens the pause popup unless the character is dead.
    void Pause();
    // The end of the game, for the bot: what is on screen and what it paid.
    const UI::Popups::EndOfGameFlow& EndOfGame() const { return _endOfGameFlow; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerDeath();
    void ShowEndPopup();
    void OfferRevive();
    void ShowResults();
    void OnRevive();
    void StartSpawn();

    engine::Ref<PlayerController> _player;
    engine::Ref<BlocksController> _blocksController;
    engine::Ref<ScoreController> _scoreController;
    engine::Ref<BackgroundGradient> _backgroundGradient;
    float _readySeconds;
    int _resumeCount;
    bool _spawning = false;  // set when the first block is sent, after the ready moment
    UI::Popups::EndOfGameFlow _endOfGameFlow;
    engine::Subscription _onRevive;
    bool _playerRevived = false;                            // set by the revive; the second death goes straight to the results
    glm::quat _lastPlayerRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the character's rotation at its death
    engine::Subscription _onDeath;
};

}  // namespace StackJump
