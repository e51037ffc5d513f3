/*
 * Hands out ground template paths in a ring; with three of them, successive calls on a fresh
 * object return entries 1, 2, 0.
 */
#include "game/games/run/biome_preset_scriptable.h"

#include <stdexcept>

namespace Games::Run {

const std::string& BiomePresetScriptable::GroundPrefab() {
    if (_groundPrefabs.empty()) {
        throw std::out_of_range("Biome " + _name + " has no ground pieces");
    }
    if (++_index >= static_cast<int>(_groundPrefabs.size())) {
        _index = 0;
    }
    return _groundPrefabs[static_cast<std::size_t>(_index)];
}

}  // namespace Games::Run
