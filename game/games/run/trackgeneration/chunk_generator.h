#pragma once
// The Run track generator: chunk by chunk, two passes per chunk (hazards, then pickups), each
// placing at most one object per row and claiming territory through the object kind's mask. A claim
// past the chunk's end lands in the next chunk, so the generator holds the chunk being filled
// (Current) and the one after it (Next, claims only).
//
//   RunGameChunkGenerator generator(3, [&] { return difficulty.Settings(); }, claimConfigs);
//   generator.MoveNext();
//   for (const Chunk::Cell& cell : generator.Current()->Objects()) { ... }
//
// Main thread only; draws from the App's shared generator.

#include "game/config/game_configs.h"
#include "game/games/run/trackgeneration/chunk.h"
#include "game/games/run/trackgeneration/claim_config.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Games::Run::TrackGeneration {

class ChunkGenerator {
public:
    // True and a config when an object is to be placed; false (config untouched) otherwise.
    using RollObjectDelegate = std::function<bool(const ClaimConfig*& config)>;
    using RollCondition = std::function<bool(EClaim claim)>;

    // Where the draws come from: the App's shared generator unless a test or a tool (which may run
    // without an App) gives its own. Integer draws exclude the upper bound, real ones include both ends.
    struct RandomSource {
        int (*rangeInt)(int min, int maxExclusive);
        float (*value)();
    };
    static RandomSource SharedRandom();

    virtual ~ChunkGenerator() = default;

    void SetRandomSource(RandomSource source) { _random = source; }

    std::uint8_t Length() const { return _length; }
    std::uint8_t Lines() const { return _lines; }
    // The chunk generated last; empty before the first MoveNext.
    const Chunk* Current() const { return _started ? &_current : nullptr; }
    // The chunk after Current: claims only. Read-only for everyone; the generator writes it.
    const Chunk* Next() const { return _started ? &_next : nullptr; }

    // Advances by one chunk and generates it.
    void MoveNext();

protected:
    // Both chunks are made here, with the level, so that the first MoveNext (after a tutorial,
    // during play) allocates nothing.
    explicit ChunkGenerator(std::uint8_t length) : _length(length), _current(length, _lines), _next(length, _lines) {}

    virtual void GenerationPipeline() = 0;
    // One pass over Current, spilling claims into Next.
    void GenerationPass(const RollCondition& rollCondition, const RollObjectDelegate& tryRollObject);
    float DrawValue() const { return _random.value(); }

private:
    void ClaimObjectTerritory(int row, int line, const std::vector<ClaimConfig::ClaimOffset>& mask);

    std::uint8_t _length;
    std::uint8_t _lines = 2;
    RandomSource _random = SharedRandom();
    Chunk _current;
    Chunk _next;
    bool _started = false;  // set by the first MoveNext
};

class RunGameChunkGenerator final : public ChunkGenerator {
public:
    using Settings = std::function<ConfigData::Remote::Games::RunGameEntity()>;

    // Needs one config per placed kind (Obstacle, Enemy, Shield, Point): a kind given twice or one
    // missing is refused with std::invalid_argument naming it, so a bad level fails when it is built
    // rather than in the middle of a run. A length of 0 is refused too.
    RunGameChunkGenerator(std::uint8_t length, Settings getSettings, const std::vector<ClaimConfig>& configs);

protected:
    void GenerationPipeline() override;

private:
    bool RollObstacle(const ClaimConfig*& config) const;
    bool RollPowerup(const ClaimConfig*& config) const;

    Settings _getSettings;
    std::map<ECellType, ClaimConfig> _claimConfigTable;
    ConfigData::Remote::Games::RunGameEntity _currentSettings;
    // Built once, so that a pass allocates nothing.
    RollCondition _hazardCondition;
    RollCondition _anyClaim;
    RollObjectDelegate _rollObstacle;
    RollObjectDelegate _rollPowerup;
};

}  // namespace Games::Run::TrackGeneration
