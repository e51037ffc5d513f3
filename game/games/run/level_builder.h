#pragma once
// Turns generated chunks into scene objects ahead of the runner: at most one chunk a frame, while
// the build front is less than _chunkPrebuildOffset ahead. Objects and ground pieces come from ring
// pools (the oldest is reused once a pool is full), renewed in the current biome's look as they come
// up after a zone change.
//
// The authored values are checked when the builder is made: a pool that would hold nothing, no
// biome, a biome without ground pieces or a template path that is not registered is refused with
// std::invalid_argument naming what is wrong, since each of them would divide or index out of range
// in the middle of a run.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/games/run/biome_preset.h"
#include "game/games/run/trackgeneration/chunk_generator.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Games::Run {

class CharacterMovementController;
class Difficulty;

struct LevelBuilderDef {
    std::string shieldTemplate;
    std::string pointTemplate;
    glm::vec2 cellSize{1.0f, 1.0f};  // x: one row along the track; y: between the lines
    std::vector<std::shared_ptr<BiomePreset>> presets;
    std::vector<TrackGeneration::ClaimConfig> claimConfigs;
    glm::vec3 chunkPosition{0.0f};
    std::uint8_t emptyChunkCount = 0;
    float chunkPrebuildOffset = 30.0f;
    std::uint8_t chunkLength = 3;
    std::uint8_t maxChunks = 10;
};

class LevelBuilder final : public engine::Component {
public:
    struct PoolObject {
        int Preset = 0;
        engine::Ref<engine::Node> Transform;
        const std::string* Template = nullptr;  // the template it was made from (held by a preset or the builder)
    };

    LevelBuilder(const LevelBuilderDef& def, Difficulty& difficulty, CharacterMovementController& target, engine::Node& content);

    int ObjectsPoolSize() const { return _chunkLength * _maxChunks / 2; }
    int CurrentPreset() const { return _currentPreset; }
    const glm::vec3& ChunkPosition() const { return _chunkPosition; }
    const TrackGeneration::RunGameChunkGenerator& Generator() const { return *_generator; }
    // The objects a pool holds now, oldest first (for tests and bots).
    std::size_t PoolCount(TrackGeneration::ECellType type) const;
    std::size_t GroundPoolCount() const { return _groundPool.objects.size(); }
    template <typename F>
    void ForEachPooled(TrackGeneration::ECellType type, F&& f) const {
        for (const PoolObject& o : PoolFor(type).objects) {
            f(o);
        }
    }

    // Builds `chunk`'s objects (none: ground only) and one ground piece at the build front, then
    // moves the front one chunk along +x.
    void BuildChunk(const TrackGeneration::Chunk* chunk);
    void Pause();
    void Resume();

    void Awake() override;
    void Start() override { Resume(); }
    void OnDestroy() override { _onZone.Reset(); }

private:
    struct Pool {
        std::vector<PoolObject> objects;  // a ring once full: `next` is the oldest
        std::size_t next = 0;
    };

    engine::Routine Build();
    engine::Node& GetPooled(Pool& pool, std::size_t poolSize,
                            const std::string& (LevelBuilder::*templateName)(TrackGeneration::ECellType),
                            TrackGeneration::ECellType type);
    const std::string& ObjectTemplate(TrackGeneration::ECellType type);
    const std::string& GroundTemplate(TrackGeneration::ECellType type);
    // Throws std::out_of_range for a type without a pool (None).
    static std::size_t PoolIndex(TrackGeneration::ECellType type);
    Pool& PoolFor(TrackGeneration::ECellType type) { return _objectPools[PoolIndex(type)]; }
    const Pool& PoolFor(TrackGeneration::ECellType type) const { return _objectPools[PoolIndex(type)]; }
    void BuildObjects(const TrackGeneration::Chunk& chunk, const glm::vec3& pivot);
    void BuildGround(const glm::vec3& pivot);

    // Objects of every biome are made when the level is, hidden under _spareParent: a pool that
    // fills or renews its objects in another biome takes them from there, and gives back those of the
    // biome it leaves, so a run creates no objects once it is going.
    struct Spares {
        const std::string* templateName = nullptr;
        std::vector<engine::Ref<engine::Node>> nodes;
    };
    void MakeSpares();
    void MakeSpares(const std::string& templateName, std::size_t count);
    engine::Node& TakeSpare(const std::string& templateName);
    void KeepSpare(const std::string& templateName, engine::Node& node);

    engine::Ref<Difficulty> _difficulty;
    engine::Ref<CharacterMovementController> _target;
    engine::Ref<engine::Node> _content;
    std::string _shieldTemplate;
    std::string _pointTemplate;
    glm::vec2 _cellSize;
    std::vector<std::shared_ptr<BiomePreset>> _presets;
    glm::vec3 _chunkPosition;
    std::uint8_t _emptyChunkCount;
    float _chunkPrebuildOffset;
    std::uint8_t _chunkLength;
    std::uint8_t _maxChunks;
    int _currentPreset = 0;
    std::unique_ptr<TrackGeneration::RunGameChunkGenerator> _generator;
    engine::RoutineId _buildRoutine;
    Pool _groundPool;
    std::array<Pool, 4> _objectPools;  // Obstacle, Enemy, Shield, Point
    std::vector<Spares> _spares;       // one list per template
    engine::Ref<engine::Node> _spareParent;
    engine::Subscription _onZone;
};

}  // namespace Games::Run
