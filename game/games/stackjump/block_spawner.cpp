/*
 * Stacks blocks one level at a time, reusing them through one list of spares per template. Awake
 * fills the lists under a hidden parent; Create picks side and look, returns old blocks to their
 * lists, takes one out and resets it at the next level. _blockList and _blockTemplates run in
 * step, entry for entry, so a block can find its way back to the right list. _spawnBlockIndex is
 * the level of the next block: Create raises it and UnpauseAllBlocks lowers it.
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
        if (_blockCollections[zone].BlockTemplates.empty()) {
            throw std::invalid_argument(fmt::format("StackJump: the block collection of zone {} is empty", zone));
        }
    }
    _blockList.reserve(256);
    _blockTemplates.reserve(256);
}

void BlockSpawner::Awake() {
    engine::Node& parent = GetNode().AddChild("Spares");
    _spareParent = &parent;
    for (const BlockSpawnCollections& collection : _blockCollections) {
        for (const std::string& templateName : collection.BlockTemplates) {
            Spares& spares = SparesOf(templateName);
            // Counts what the list already holds, so a template named by several zones, or twice
            // in one, is still made only kSparesPerLook times.
            while (spares.blocks.size() < kSparesPerLook) {
                engine::Node& block = engine::Resources::Instantiate(templateName, parent);
                auto* movement = block.GetComponent<BlockMovement>();
                if (movement == nullptr) {
                    throw std::logic_error(fmt::format("StackJump: the block template '{}' has no BlockMovement", block.Name()));
                }
                spares.blocks.emplace_back(movement);
            }
        }
    }
    parent.SetActive(false);  // after they woke, so that taking one wakes nothing for the first time
    _tower->ReserveChildren(_tower->ChildCount() + 2 * static_cast<std::size_t>(kOutOfSight));
}

BlockSpawner::Spares& BlockSpawner::SparesOf(const std::string& templateName) {
    for (Spares& spares : _spares) {
        if (*spares.templateName == templateName) {
            return spares;
        }
    }
    // Holds a pointer to the name, not a copy: it points into _blockCollections, which must not
    // change after construction. Adding an entry can also move _spares, so don't keep a returned
    // reference across a call with another template.
    Spares& spares = _spares.emplace_back(Spares{.templateName = &templateName});
    spares.blocks.reserve(kSparesPerLook + static_cast<std::size_t>(kOutOfSight));
    return spares;
}

BlockMovement& BlockSpawner::Take(const std::string& templateName) {
    Spares& spares = SparesOf(templateName);
    while (!spares.blocks.empty()) {
        // Copied, not referenced, because pop_back destroys the list's own handle. A handle whose
        // block is gone is dropped and the next one tried.
        const engine::Ref<BlockMovement> block = spares.blocks.back();
        spares.blocks.pop_back();
        if (block) {
            block->GetNode().SetParent(_tower.Get(), false);
            return *block;
        }
    }
    engine::Node& block = engine::Resources::Instantiate(templateName, *_tower);  // more of one look in sight than kept
    auto* movement = block.GetComponent<BlockMovement>();
    if (movement == nullptr) {
        throw std::logic_error(fmt::format("StackJump: the block template '{}' has no BlockMovement", block.Name()));
    }
    return *movement;
}

// The oldest blocks first: those far below the level about to be built, and those taken away at a
// revive, go back to their look's spares.
void BlockSpawner::PutAwayOutOfSight() {
    std::size_t gone = 0;
    while (gone < _blockList.size()) {
        const engine::Ref<BlockMovement>& block = _blockList[gone];
        // With _spawnBlockIndex at 40 the limit is 40 - 32 = 8: a block at level 8 stays and ends
        // the scan, one at level 7 goes back. Blocks hidden by a revive sit at the newer end, so
        // they are reached only once every block before them has gone.
        if (block && block->GetNode().ActiveSelf() &&
            block->GetNode().LocalPosition().y >= static_cast<float>(_spawnBlockIndex - kOutOfSight)) {
            break;
        }
        if (block) {
            block->GetNode().SetParent(_spareParent.Get(), false);
            SparesOf(*_blockTemplates[gone]).blocks.push_back(block);
        }
        ++gone;
    }
    if (gone > 0) {
        _blockList.erase(_blockList.begin(), _blockList.begin() + static_cast<std::ptrdiff_t>(gone));
        _blockTemplates.erase(_blockTemplates.begin(), _blockTemplates.begin() + static_cast<std::ptrdiff_t>(gone));
    }
}

BlockMovement& BlockSpawner::Create(float movementSpeed, int zoneCount) {
    const int side = engine::Random::RangeInt(0, 2);
    const auto count = static_cast<int>(_blockCollections.size());
    // Zones wrap round the collections, and the added count keeps the index from going negative:
    // with 3 collections, zone 5 gives 2 and zone -1 also gives 2.
    const BlockSpawnCollections& collection = _blockCollections[static_cast<std::size_t>(((zoneCount % count) + count) % count)];
    const int pick = engine::Random::RangeInt(0, static_cast<int>(collection.BlockTemplates.size()));
    const std::string& templateName = collection.BlockTemplates[static_cast<std::size_t>(pick)];
    // Before Take, so that a block put away now can serve as the new one.
    PutAwayOutOfSight();
    BlockMovement* movement = &Take(templateName);
    // Half a turn about y points the block's local +x the other way, so the same slide from
    // _startingDistance to 0 comes in from the opposite side. The -1 scale below then mirrors the
    // moving part along its x.
    const glm::quat turn =
        side == 1 ? glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f)) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    movement->ResetWithPositionAndRotation({0.0f, static_cast<float>(_spawnBlockIndex), 0.0f}, turn);
    movement->BlockTransform().SetLocalScale(side == 1 ? glm::vec3(-1.0f, 1.0f, 1.0f) : glm::vec3(1.0f));
    movement->SetSpeed(movementSpeed);
    _blockList.emplace_back(movement);
    _blockTemplates.push_back(&templateName);
    ++_spawnBlockIndex;
    return *movement;
}

void BlockSpawner::PauseAllBlocks() {
    for (const auto& block : _blockList) {
        if (block) {
            block->Stop();
        }
    }
}

void BlockSpawner::UnpauseAllBlocks() {
    const float playerY = _playerTransform->WorldPosition().y;
    for (const auto& block : _blockList) {
        // With the character at y = 10, a block at 9 is hidden (10.5 > 10) and one at 8 stays
        // (9.5). Each hidden block gives its level back, so the next Create builds there; the
        // ActiveSelf test keeps a block hidden earlier from being counted twice.
        if (block && block->GetNode().ActiveSelf() && block->GetNode().WorldPosition().y + 1.5f > playerY) {
            block->GetNode().SetActive(false);
            --_spawnBlockIndex;
        }
    }
}

}  // namespace StackJump
