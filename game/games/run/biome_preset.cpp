/*
 * Hands out a biome's ground templates in an endless loop.
 */
#include "game/games/run/biome_preset.h"

#include <stdexcept>

namespace Games::Run {

const std::string& BiomePreset::GroundTemplate() {
    if (_groundTemplates.empty()) {
        throw std::out_of_range("Biome " + _name + " has no ground pieces");
    }
    // With three templates, successive calls on a fresh asset return indices 1, 2, 0, 1.
    if (++_index >= static_cast<int>(_groundTemplates.size())) {
        _index = 0;
    }
    return _groundTemplates[static_cast<std::size_t>(_index)];
}

}  // namespace Games::Run
