#pragma once
// Makes the tower's blocks: each one at the next level, from a random side, with a look drawn from
// the zone's collection of block templates.
//
// Blocks are made when the spawner wakes, a few of each look, and kept hidden until a block of that
// look is wanted; a block far below the top of the tower (out of sight) goes back to them, so a
// long game makes no objects once it is going.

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
    std::vector<std::string> BlockTemplates;  // template paths, one look each
};

class BlockSpawner final : public engine::Component {
public:
    // Throws std::invalid_argument naming the zone when a collection is empty, or when there is
    // none: a zone without looks would index out of range at its first block.
    BlockSpawner(std::vector<BlockSpawnCollections> blockCollections, engine::Node& playerTransform, engine::Node& tower);

    BlockMovement& Create(float movementSpeed, int zoneCount);

    int SpawnBlockIndex() const { return _spawnBlockIndex; }
    const std::vector<engine::Ref<BlockMovement>>& Blocks() const { return _blockList; }

    void Awake() override;

    void PauseAllBlocks();
    // Takes away the live blocks in the character's way (y + 1.5 above it); they are not set moving.
    void UnpauseAllBlocks();

    // Levels below the newest block at which a block is out of sight and goes back to the spares.
    static constexpr int kOutOfSight = 32;
    static constexpr std::size_t kSparesPerLook = 20;

private:
    struct Spares {
        const std::string* templateName = nullptr;
        std::vector<engine::Ref<BlockMovement>> blocks;
    };
    Spares& SparesOf(const std::string& templateName);
    BlockMovement& Take(const std::string& templateName);
    void PutAwayOutOfSight();

    std::vector<BlockSpawnCollections> _blockCollections;
    engine::Ref<engine::Node> _playerTransform;
    engine::Ref<engine::Node> _tower;                    // the blocks' parent
    std::vector<engine::Ref<BlockMovement>> _blockList;  // the blocks in the tower, oldest first
    std::vector<const std::string*> _blockTemplates;     // the template of each, beside it
    std::vector<Spares> _spares;                         // one list per template
    engine::Ref<engine::Node> _spareParent;
    int _spawnBlockIndex = 0;
};

}  // namespace StackJump
