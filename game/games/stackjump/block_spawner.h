#pragma once
// Makes the tower's blocks: each one at the next level, from a random side, with a look drawn from
// the zone's collection of block templates.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace StackJump {

class BlockMovement;

struct BlockSpawnCollections {
    std::vector<std::string> BlockPrefabs;  // template paths, one look each
};

class BlockSpawner final : public engine::Component {
public:
    // Throws std::invalid_argument naming the zone when a collection is empty, or when there is
    // none: a zone without looks would index out of range at its first block.
    BlockSpawner(std::vector<BlockSpawnCollections> blockCollections, engine::Node& playerTransform, engine::Node& tower);

    BlockMovement& Create(float movementSpeed, int zoneCount);

    int SpawnBlockIndex() const { return _spawnBlockIndex; }
    const std::vector<engine::Ref<BlockMovement>>& Blocks() const { return _blockList; }

    void PauseAllBlocks();
    // Takes away the live blocks in the character's way (y + 1.5 above it); they are not set moving.
    void UnpauseAllBlocks();

private:
    std::vector<BlockSpawnCollections> _blockCollections;
    engine::Ref<engine::Node> _playerTransform;
    engine::Ref<engine::Node> _tower;                    // the blocks' parent
    std::vector<engine::Ref<BlockMovement>> _blockList;  // every block of this game, never pruned
    int _spawnBlockIndex = 0;
};

}  // namespace StackJump
