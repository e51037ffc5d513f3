/*
 * Fills one platform block with objects from the shared pools. SpawnObstacles rolls which sides
 * are marked for blocks and which one side is kept free, then SpawnWith stores that side and runs
 * two passes over the same side list: first markers with a chance of a power-up, then block
 * stacks. Both passes do nothing when the level hub, its pool manager or the container is missing,
 * and a pool with nothing to give leaves the place bare.
 */
#include "game/games/futuretwist/obstacle_spawn_manager.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/pool.h"
#include "game/utils/ilist_extensions.h"

namespace FutureTwist {

namespace {
constexpr int kPowerupChance = 25;  // per cent, for every side without obstacle blocks

// Re-parents a spawned object under the container, at the container's own local position plus `offset`.
void PlaceOn(engine::Node& object, engine::Node& container, const glm::vec3& offset) {
    object.SetParent(&container, true);
    object.SetLocalPosition(container.LocalPosition() + offset);
}
}  // namespace

ObstacleSpawnManager::ObstacleSpawnManager(std::vector<Spawner*> spawnPoint, engine::Node* obstacleContainer,
                                           int maxBlockStack)
    : _maxBlockStack(maxBlockStack), _obstacleContainer(obstacleContainer) {
    if (spawnPoint.size() > kSides) {
        engine::log::Warning("[FutureTwist] a block has {} spawn points; only the first {} are used", spawnPoint.size(),
                             kSides);
        // Both passes use the spawn point's index to read the four-entry side list, so there must
        // not be more points than entries.
        spawnPoint.resize(kSides);
    }
    for (Spawner* s : spawnPoint) {
        _spawnPoint.emplace_back(s);
    }
}

// The upper bound is exclusive: a weight of 25 passes on draws 0 to 24.
bool ObstacleSpawnManager::RollDice(int spawnWeight) { return engine::Random::RangeInt(0, 100) < spawnWeight; }

void ObstacleSpawnManager::SpawnObstacles() {
    Sides sides{0, 0, 0, 0};
    LevelManager* hub = LevelManager::InstanceIfAny();
    if (hub == nullptr) {
        return;
    }
    const auto settings = hub->ZoneSettings();
    // Remote data is refused above 4 on arrival; an authored table is clamped here all the same.
    const int setMax = std::clamp(settings.ObstacleSetMax, 0, static_cast<int>(kSides));
    // Clamping against setMax keeps the range in order: a minimum of 3 with a maximum of 2 becomes
    // 2 to 2.
    const int setMin = std::clamp(settings.ObstacleSetMin, 0, setMax);
    const int count = engine::Random::RangeInt(setMin, setMax + 1);
    for (int i = 0; i < count; ++i) {
        sides[static_cast<std::size_t>(i)] = 1;
    }
    Utils::IListExtensions::Shuffle(sides);
    // The free side is rolled apart from the shuffle, so it may hit a marked side. With count 4
    // three sides carry blocks; with count 2 it is one or two.
    SpawnWith(sides, engine::Random::RangeInt(0, static_cast<int>(kSides)));
}

void ObstacleSpawnManager::SpawnWith(const Sides& sides, int emptySpawnPoint) {
    _emptySpawnPoint = emptySpawnPoint;
    SpawnGoCheckObstacles(sides);
    SpawnBlockObstacles(sides);
}

void ObstacleSpawnManager::SpawnGoCheckObstacles(const Sides& sides) {
    LevelManager* hub = LevelManager::InstanceIfAny();
    if (hub == nullptr || !hub->poolManager || !_obstacleContainer) {
        return;
    }
    for (std::size_t i = 0; i < _spawnPoint.size(); ++i) {
        // The kept-free side gets a marker even when its entry is 1, since the block pass leaves
        // it out.
        if (sides[i] != 0 && static_cast<int>(i) != _emptySpawnPoint) {
            continue;
        }
        if (Spawner* point = _spawnPoint[i].Get()) {
            if (engine::Node* marker = point->Spawn(hub->poolManager->GetGoCheckPoolSet())) {
                PlaceOn(*marker, *_obstacleContainer, point->GetNode().LocalPosition());
            }
        }
        SpawnPowerup(i);
    }
}

void ObstacleSpawnManager::SpawnBlockObstacles(const Sides& sides) {
    LevelManager* hub = LevelManager::InstanceIfAny();
    if (hub == nullptr || !hub->poolManager || !_obstacleContainer) {
        return;
    }
    for (std::size_t i = 0; i < _spawnPoint.size(); ++i) {
        // Rolled before the side is checked, so each spawn point uses up one draw whether or not
        // it gets blocks.
        const int stack = engine::Random::RangeInt(1, _maxBlockStack + 1);
        Spawner* point = _spawnPoint[i].Get();
        if (sides[i] != 1 || static_cast<int>(i) == _emptySpawnPoint || point == nullptr) {
            continue;
        }
        const glm::vec3 p = point->GetNode().LocalPosition();
        glm::vec3 offset = p;
        for (int s = 0; s < stack; ++s) {
            engine::Node* block = point->Spawn(hub->poolManager->GetObsBlockPoolSet());
            if (block == nullptr) {
                continue;
            }
            PlaceOn(*block, *_obstacleContainer, offset);
            // The step is the spawn point's own local position: with p = (0, 1, 0) the blocks sit
            // 1 and 2 above the container's position. A failed spawn skips this line, so it leaves
            // no gap in the stack.
            offset += p;
        }
    }
}

void ObstacleSpawnManager::SpawnPowerup(std::size_t side) {
    if (!RollDice(kPowerupChance)) {
        return;
    }
    LevelManager* hub = LevelManager::InstanceIfAny();
    Spawner* point = side < _spawnPoint.size() ? _spawnPoint[side].Get() : nullptr;
    if (hub == nullptr || !hub->poolManager || point == nullptr || !_obstacleContainer) {
        return;
    }
    if (engine::Node* powerup = point->Spawn(hub->poolManager->GetPowerupPoolSet())) {
        powerup->SetParent(_obstacleContainer.Get(), true);
        powerup->SetLocalPosition(point->GetNode().LocalPosition());
    }
}

}  // namespace FutureTwist
