/*
 * Fills the track one chunk at a time by rolling for an object in each row and marking the cells
 * it claims. The base class owns the chunks and the walk over the rows, while
 * RunGameChunkGenerator decides what is rolled and on which claims. MoveNext rotates the chunks
 * before it runs the pipeline, so claims spilled earlier are already in place when a chunk is
 * filled.
 */
#include "game/games/run/trackgeneration/chunk_generator.h"

#include "engine/core/random.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Games::Run::TrackGeneration {

ChunkGenerator::RandomSource ChunkGenerator::SharedRandom() {
    return {[](int min, int maxExclusive) { return engine::Random::RangeInt(min, maxExclusive); },
            [] { return engine::Random::Value(); }};
}

void ChunkGenerator::MoveNext() {
    if (_started) {
        // Current becomes the old Next (with its spilled claims); the old Current's storage is reused
        // as the new, empty Next.
        std::swap(_current, _next);
        _next.Clear();
    }
    _started = true;
    GenerationPipeline();
}

void ChunkGenerator::GenerationPass(const RollCondition& rollCondition, const RollObjectDelegate& tryRollObject) {
    Chunk& current = _current;
    for (int row = 0; row < _length; ++row) {
        int line = 0;
        // Two lines mean up to two draws for one that is not Blocked. With one line blocked and
        // even draws, both miss a quarter of the time, and the row then gets nothing in this pass.
        for (int draw = 0; draw < _lines; ++draw) {
            line = _random.rangeInt(0, _lines);
            if (current.Mask(row, line) != EClaim::Blocked) {
                break;
            }
        }
        const EClaim claim = current.Mask(row, line);
        const ClaimConfig* config = nullptr;
        // The order matters: a refused claim ends the row before the roll, so no value is drawn
        // for it.
        if (!rollCondition(claim) || claim == EClaim::Blocked || !tryRollObject(config) || !config) {
            continue;
        }
        current.AddObject(row, line, config->Type);
        ClaimObjectTerritory(row, line, config->Mask);
    }
}

void ChunkGenerator::ClaimObjectTerritory(int row, int line, const std::vector<ClaimConfig::ClaimOffset>& mask) {
    _current.SetMask(row, line, EClaim::Blocked);
    for (const ClaimConfig::ClaimOffset& offset : mask) {
        const int targetLine = (line + offset.LineOffset) % _lines;
        const int targetRow = row + offset.RowOffset;
        if (targetRow < _length) {
            _current.SetMask(targetRow, targetLine, offset.Claim);
        } else {
            _next.SetMask(targetRow % _length, targetLine, offset.Claim);
        }
    }
}

RunGameChunkGenerator::RunGameChunkGenerator(std::uint8_t length, Settings getSettings, const std::vector<ClaimConfig>& configs)
    : ChunkGenerator(length), _getSettings(std::move(getSettings)) {
    if (length == 0) {
        throw std::invalid_argument("A Run chunk needs at least one row");
    }
    for (const ClaimConfig& config : configs) {
        if (!_claimConfigTable.emplace(config.Type, config).second) {
            throw std::invalid_argument(fmt::format("Two claim configs for {}", ToString(config.Type)));
        }
    }
    for (const ECellType type : {ECellType::Obstacle, ECellType::Enemy, ECellType::Shield, ECellType::Point}) {
        if (!_claimConfigTable.contains(type)) {
            throw std::invalid_argument(fmt::format("No claim config for {}", ToString(type)));
        }
    }
    _hazardCondition = [](EClaim claim) { return claim == EClaim::Empty; };
    _anyClaim = [](EClaim) { return true; };
    _rollObstacle = [this](const ClaimConfig*& config) { return RollObstacle(config); };
    _rollPowerup = [this](const ClaimConfig*& config) { return RollPowerup(config); };
}

void RunGameChunkGenerator::GenerationPipeline() {
    // Read once per chunk, so both passes use the same chances. Hazards go first because they need
    // Empty cells, which pickup claims could take away; pickups accept any cell that is not
    // Blocked.
    _currentSettings = _getSettings();
    GenerationPass(_hazardCondition, _rollObstacle);
    GenerationPass(_anyClaim, _rollPowerup);
}

bool RunGameChunkGenerator::RollObstacle(const ClaimConfig*& config) const {
    config = nullptr;
    const float r = DrawValue();
    if (r < _currentSettings.EnemySpawnChance) {
        config = &_claimConfigTable.at(ECellType::Obstacle);
        return true;
    }
    // One draw serves both kinds: with chances of 0.3 and 0.2, a value below 0.3 gives an
    // Obstacle, one from there to 0.5 an Enemy, and the rest nothing.
    if (r - _currentSettings.EnemySpawnChance < _currentSettings.Enemy2SpawnChance) {
        config = &_claimConfigTable.at(ECellType::Enemy);
        return true;
    }
    return false;
}

bool RunGameChunkGenerator::RollPowerup(const ClaimConfig*& config) const {
    config = nullptr;
    const float r = DrawValue();
    if (r < _currentSettings.PowerupChance) {
        config = &_claimConfigTable.at(ECellType::Shield);
        return true;
    }
    // The upper end counts here: with chances of 0.25 and 0.75, a draw of exactly 1 still gives a
    // Point.
    if (r - _currentSettings.PowerupChance <= _currentSettings.ItemChance) {
        config = &_claimConfigTable.at(ECellType::Point);
        return true;
    }
    return false;
}

}  // namespace Games::Run::TrackGeneration
