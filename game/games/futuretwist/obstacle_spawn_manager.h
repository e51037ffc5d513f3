#pragma once
// Places obstacle blocks, go-check markers and power-ups on the four sides of one platform block,
// by the current zone's dice. One side is always kept free of obstacle blocks.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <array>
#include <vector>

namespace engine {
class Node;
}

namespace FutureTwist {

class Spawner;

class ObstacleSpawnManager final : public engine::Component {
public:
    static constexpr std::size_t kSides = 4;
    using Sides = std::array<int, kSides>;  // 1: the side carries obstacle blocks

    // Authored spawn points beyond the four sides are left out (they would read past the side list).
    ObstacleSpawnManager(std::vector<Spawner*> spawnPoint, engine::Node* obstacleContainer, int maxBlockStack = 2);

    void SpawnObstacles();
    void SpawnGoCheckObstacles(const Sides& sides);
    void SpawnBlockObstacles(const Sides& sides);
    void SpawnPowerup(std::size_t side);
    // True with probability spawnWeight / 100.
    static bool RollDice(int spawnWeight);

    int EmptySpawnPoint() const { return _emptySpawnPoint; }
    // For tests: places with the sides and the kept-free side given instead of rolled.
    void SpawnWith(const Sides& sides, int emptySpawnPoint);

private:
    std::vector<engine::Ref<Spawner>> _spawnPoint;
    int _maxBlockStack;
    engine::Ref<engine::Node> _obstacleContainer;
    int _emptySpawnPoint = 0;
};

}  // namespace FutureTwist
