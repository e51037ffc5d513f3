#pragma once
// The Run scene's templates (what an editor keeps as prefabs): two biomes of ground, obstacle and
// enemy, the shield and the x2 doubler, and the claim masks and tutorial chunks the level uses.

#include "game/games/run/biome_preset.h"
#include "game/games/run/trackgeneration/chunk.h"
#include "game/games/run/trackgeneration/claim_config.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace scenes::run {

inline constexpr glm::vec2 kCellSize{4.0f, 2.0f};  // a row is 4 m; the lanes are 2 m apart
inline constexpr int kChunkLength = 3;
inline constexpr const char* kShieldTemplate = "Run/ShieldPickup";
inline constexpr const char* kPointTemplate = "Run/PointsPickup";

// Registers every template (again on each load: builders may run many times).
void RegisterRunTemplates();
// The two biomes. The assets live for the process, so the ground cycle carries on between runs.
const std::vector<std::shared_ptr<Games::Run::BiomePreset>>& RunBiomes();
std::vector<Games::Run::TrackGeneration::ClaimConfig> RunClaimConfigs();
std::vector<Games::Run::TrackGeneration::Chunk> RunTutorialChunks();

}  // namespace scenes::run
