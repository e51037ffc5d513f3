#pragma once
// The FutureTwist track, what an editor keeps as templates: the geometry of its blocks, the
// obstacle, go-check, power-up and chunk templates of the generated track, and the hand-placed
// tutorial track. Also the one-liner for a flat-shaded shape on a render layer, which the scenery
// uses too.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace FutureTwist {
class ChunkController;
class ExplosionEffects;
}  // namespace FutureTwist

namespace scenes::futuretwist {

// Track geometry: square blocks centred on the forward axis, so every face can come to the top.
inline constexpr float kBlockSize = 2.0f;
inline constexpr float kHalfBlock = kBlockSize * 0.5f;
inline constexpr int kBlocksPerChunk = 4;
inline constexpr float kChunkLength = kBlockSize * kBlocksPerChunk;
inline constexpr float kSideOffset = 1.8f;  // a spawn point's distance from the block's centre; stacks go on by it
inline constexpr float kObstacleSize = 1.5f;
inline constexpr float kRotateTime = 0.6f;  // short enough to clear a wall before the camera catches up
inline constexpr std::uint32_t kWorldLayer = 1;
inline constexpr std::uint32_t kBackdropLayer = 4;


engine::Node& Shape(engine::Node& parent, std::string name, engine::Primitive primitive, const glm::vec3& position,
                    const glm::vec3& scale, const engine::Color& color, std::uint32_t layer = kWorldLayer);
// A mesh in the zone's color: `share` of it (the zone material's input is scaled by 3).
engine::Node& Tinted(engine::Node& node, float share);

engine::Node& BuildObstacleBlock(engine::Node& parent, const engine::Color& color, FutureTwist::ExplosionEffects* explosions);
engine::Node& BuildGoCheck(engine::Node& parent);
engine::Node& BuildPowerup(engine::Node& parent);

struct BlockLayout {
    bool canSpawn = false;
    bool coins = false;
    int spikesSide = -1;
};

engine::Node& BuildChunk(engine::Node& parent, std::string name, const std::array<BlockLayout, kBlocksPerChunk>& layouts);

// The generated track's chunk templates: a breather block first, then blocks that may get walls.
inline const std::array<std::array<BlockLayout, kBlocksPerChunk>, 3> kChunkTemplates = {{
    {{{}, {.canSpawn = true}, {.canSpawn = true}, {.canSpawn = true}}},
    {{{.coins = true}, {.canSpawn = true}, {.coins = true}, {.canSpawn = true}}},
    {{{}, {.canSpawn = true}, {.coins = true}, {.canSpawn = true, .spikesSide = 2}}},
}};

// Six chunks: a run-up, a wall on the top (one turn clears it), a run, two walls in a row (two
// turns), a restart pad on the face a third turn would bring up, and the run-out.
inline constexpr float kTutorialStartOffset = 0.0f;
inline const std::vector<float> kTutorialObjectives = {6.0f, 8.0f, 0.5f, 15.5f, 0.5f, 13.5f};

std::vector<FutureTwist::ChunkController*> BuildTutorialTrack(engine::Node& content);

}  // namespace scenes::futuretwist
