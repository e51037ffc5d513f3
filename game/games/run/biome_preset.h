#pragma once
// One biome's looks: ground pieces (cycled), the obstacle and the enemy, as template paths. The
// ground cycle's position lives in the asset, so it carries on from one run to the next.

#include <string>
#include <vector>

namespace Games::Run {

class BiomePreset {
public:
    BiomePreset(std::string name, std::vector<std::string> groundTemplates, std::string obstacleTemplate,
                std::string enemyTemplate)
        : ObstacleTemplate(std::move(obstacleTemplate)),
          EnemyTemplate(std::move(enemyTemplate)),
          _name(std::move(name)),
          _groundTemplates(std::move(groundTemplates)) {}

    const std::string ObstacleTemplate;
    const std::string EnemyTemplate;

    const std::string& Name() const { return _name; }
    const std::vector<std::string>& GroundTemplates() const { return _groundTemplates; }
    // Advances the cycle first, then returns the template there: from a fresh asset the first piece
    // is the second template. Throws std::out_of_range when there are none.
    const std::string& GroundTemplate();

private:
    std::string _name;
    std::vector<std::string> _groundTemplates;
    int _index = 0;
};

}  // namespace Games::Run
