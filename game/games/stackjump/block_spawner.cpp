/*
 * Builds the tower one block at a time: Create picks a random side and a random template from the
 * zone's collection, places the block at the next free level and remembers it. PauseAllBlocks
 * stops the remembered blocks, while UnpauseAllBlocks hides those near or above the player and
 * gives their levels back to Create.
 */
#include "game/games/stackjump/block_spawner.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/storage/resources.h"
#include "game/games/stackjump/block_movement.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <stdexcept>
#include <utility>

namespace StackJump {

BlockSpawner::BlockSpawner(std::vector<BlockSpawnCollections> blockCollections, engine::Node& playerTransform,
                           engine::Node& tower)
    : _blockCollections(std::move(blockCollections)), _playerTransform(playerTransform), _tower(tower) {
    if (_blockCollections.empty()) {
        throw std::invalid_argument("StackJump: no block collections; every zone needs at least one block template");
    }
    for (std::size_t zone = 0; zone < _blockCollections.size(); ++zone) {
        if (_blockCollections[zone].BlockPrefabs.empty()) {
            throw std::invalid_argument(fmt::format("StackJump: the block collection of zone {} is empty", zone));
        }
    }
    _blockList.reserve(256);
}

BlockMovement& BlockSpawner::Create(float movementSpeed, int zoneCount) {
    const int side = engine::Random::RangeInt(0, 2);
    const auto count = static_cast<int>(_blockCollections.size());
    // Zones past the last collection start over, and the added count keeps a negative zone in
    // range: with three collections, zone 5 gives 2 and zone -1 also gives 2.
    const BlockSpawnCollections& collection = _blockCollections[static_cast<std::size_t>(((zoneCount % count) + count) % count)];
    const int pick = engine::Random::RangeInt(0, static_cast<int>(collection.BlockPrefabs.size()));
    engine::Node& block = engine::Resources::Instantiate(collection.BlockPrefabs[static_cast<std::size_t>(pick)], *_tower);
    auto* movement = block.GetComponent<BlockMovement>();
    if (movement == nullptr) {
        throw std::logic_error(fmt::format("StackJump: the block template '{}' has no BlockMovement", block.Name()));
    }
    const glm::quat turn =
        side == 1 ? glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f)) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    movement->ResetWithPositionAndRotation({0.0f, static_cast<float>(_spawnBlockIndex), 0.0f}, turn);
    // The half turn makes the part arrive from the opposite side. Mirroring x cancels the turn
    // along that axis, so the part's own x direction matches that of an unturned block.
    movement->BlockTransform().SetLocalScale(side == 1 ? glm::vec3(-1.0f, 1.0f, 1.0f) : glm::vec3(1.0f));
    movement->SetSpeed(movementSpeed);
    _blockList.emplace_back(movement);
    ++_spawnBlockIndex;
    return *movement;
}

void BlockSpawner::PauseAllBlocks() {
    for (const auto& block : _blockList) {
        // The list keeps its entries for good, so a block that no longer exists has to be skipped.
        if (block) {
            block->Stop();
        }
    }
}

void BlockSpawner::UnpauseAllBlocks() {
    const float playerY = _playerTransform->WorldPosition().y;
    for (const auto& block : _blockList) {
        // With the player at height 5, a block at 4 is hidden (5.5 > 5) and one at 3 stays (4.5).
        // The ActiveSelf test keeps a block hidden earlier from lowering the index a second time.
        if (block && block->GetNode().ActiveSelf() && block->GetNode().WorldPosition().y + 1.5f > playerY) {
            block->GetNode().SetActive(false);
            --_spawnBlockIndex;
        }
    }
}

}  // namespace StackJump
