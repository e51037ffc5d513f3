#pragma once
// One biome's looks: ground pieces (cycled), the obstacle and the enemy, as template paths. The
// ground cycle's position lives in the asset, so it carries on from one run to the next.

#include <string>
#include <vector>

namespace Games::Run {

class BiomePresetScriptable {
public:
    BiomePresetScriptable(std::string name, std::vector<std::string> groundPrefabs, std::string obstaclePrefab,
                          std::string enemyPrefab)
        : ObstaclePrefab(std::move(obstaclePrefab)),
          EnemyPrefab(std::move(enemyPrefab)),
          _name(std::move(name)),
          _groundPrefabs(std::move(groundPrefabs)) {}

    const std::string ObstaclePrefab;
    const std::string EnemyPrefab;

    const std::string& Name() const { return _name; }
    const std::vector<std::string>& GroundPrefabs() const { return _groundPrefabs; }
    // Advances the cycle first, then returns the template there: from a fresh asset the first piece
    // is the second template. Throws std::out_of_range when there are none.
    const std::string& GroundPrefab();

private:
    std::string _name;
    std::vector<std::string> _groundPrefabs;
    int _index = 0;
};

}  // namespace Games::Run
