#pragma once
// When the next block comes and how fast it slides: a random cooldown and speed from the stage row
// of the StackJump tuning, the row chosen by the number of blocks spawned so far.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/config/game_configs.h"

#include <optional>

namespace Games {
class IZoneCounter;
}

namespace StackJump {

class BlockMovement;
class BlockSpawner;

class BlocksController final : public engine::Component {
public:
    struct Def {
        float waitBetweenWave = 1.0f;        // extra seconds before the next block when the stage changes
        float blockSpeedForTutorial = 5.0f;  // the tutorial's first four blocks
    };

    // Raised for every block the timer spawns (not for the first block of StartSpawn).
    engine::Event<BlockMovement&> OnBlockCreatedEvent;

    explicit BlocksController(Def def) : _def(def) {}
    BlocksController() : BlocksController(Def{}) {}

    // The held stage row, looked up on first read.
    const ConfigData::Remote::Games::StackGameEntity& Settings();
    void Initialise(Games::IZoneCounter& zoneCounter) { _zoneCounter = &zoneCounter; }

    void StartSpawn();
    void PauseSpawning();
    void UnpauseSpawning();

    bool Stopped() const { return _stopped; }
    float NextBlockTimer() const { return _nextBlockTimer; }
    BlockSpawner& Spawner() const { return *_spawner; }

    float BlockSpeed();
    void Awake() override;
    void Update() override;

private:
    int ZoneCount() const;
    void DrawCooldown();
    void UpdateStage();

    Def _def;
    engine::Ref<BlockSpawner> _spawner;           // found on the same node at Awake
    Games::IZoneCounter* _zoneCounter = nullptr;  // the backdrop; set by Initialise before StartSpawn
    float _nextBlockTimer = 0.0f;
    bool _stopped = true;  // cleared by StartSpawn and UnpauseSpawning, set by PauseSpawning
    std::optional<ConfigData::Remote::Games::StackGameEntity> _incrementConfig;
};

}  // namespace StackJump
