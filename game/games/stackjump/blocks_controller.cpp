/*
 * Times the blocks: Update counts a cooldown down, has the spawner create a block when it has run
 * out, announces it and draws the next cooldown. Speeds and cooldowns come from one held tuning
 * row, which Settings looks up once and UpdateStage replaces when the tower outgrows it. Awake
 * must have found the spawner, and Initialise should come before StartSpawn, since without a zone
 * counter the zone reads as 0.
 */
#include "game/games/stackjump/blocks_controller.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/config/config_manager.h"
#include "game/games/shared/score_counters.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/tutorial.h"

#include <stdexcept>

namespace StackJump {

void BlocksController::Awake() {
    _spawner = GetComponent<BlockSpawner>();
    if (!_spawner) {
        throw std::logic_error("StackJump: BlocksController needs a BlockSpawner on its node");
    }
    // The table read and sorted with the scene, not at the first block's frame.
    ConfigData::ConfigManager::StackGameConfig().GetIncrementConfig(0);
}

const ConfigData::Remote::Games::StackGameEntity& BlocksController::Settings() {
    if (!_incrementConfig) {
        _incrementConfig = ConfigData::ConfigManager::StackGameConfig().GetIncrementConfig(_spawner->SpawnBlockIndex());
    }
    return *_incrementConfig;
}

float BlocksController::BlockSpeed() {
    // The index is read before Create raises it, so 0 to 3 covers the first four blocks.
    if (!Tutorial::IsTutorialPassed() && _spawner->SpawnBlockIndex() <= 3) {
        return _def.blockSpeedForTutorial;
    }
    const auto& row = Settings();
    return engine::Random::RangeFloat(row.StackSpeedMultiplierMin, row.StackSpeedMultiplierMax) *
           ConfigData::ConfigManager::StackGameConfig().BaseBlockSpeed;
}

int BlocksController::ZoneCount() const { return _zoneCounter != nullptr ? _zoneCounter->ZoneCount() : 0; }

void BlocksController::DrawCooldown() {
    const auto& row = Settings();
    // The row holds milliseconds and the timer seconds: a draw of 1500 gives 1.5.
    _nextBlockTimer = static_cast<float>(engine::Random::RangeInt(row.StackSpawnCooldownInMillisecondsMin,
                                                                  row.StackSpawnCooldownInMillisecondsMax)) /
                      1000.0f;
}

void BlocksController::StartSpawn() {
    _spawner->Create(BlockSpeed(), ZoneCount());
    DrawCooldown();
    _stopped = false;
}

void BlocksController::Update() {
    if (_stopped) {
        return;
    }
    if (_nextBlockTimer < 0.0f) {
        BlockMovement& block = _spawner->Create(BlockSpeed(), ZoneCount());
        OnBlockCreatedEvent.Raise(block);
        DrawCooldown();
        // Must follow DrawCooldown, which overwrites the timer: after a draw of 1.5 s, a stage
        // change with the default wait of 1 s makes it 2.5 s.
        UpdateStage();
    }
    _nextBlockTimer -= engine::Time::DeltaTime();
}

void BlocksController::UpdateStage() {
    // With an IncrementDistance of 10, the row is replaced once the index reaches 11, not at 10.
    if (_spawner->SpawnBlockIndex() > Settings().IncrementDistance) {
        _incrementConfig = ConfigData::ConfigManager::StackGameConfig().GetIncrementConfig(_spawner->SpawnBlockIndex());
        _nextBlockTimer += _def.waitBetweenWave;
    }
}

void BlocksController::PauseSpawning() {
    _stopped = true;
    _spawner->PauseAllBlocks();
}

void BlocksController::UnpauseSpawning() {
    DrawCooldown();
    _stopped = false;
    _spawner->UnpauseAllBlocks();
}

}  // namespace StackJump
