#pragma once
// The StackJump scene's templates (what an editor keeps as prefabs): the blocks of the three zone
// looks and the coin pickup, with the physics layers and the sizes their triggers are measured
// against.

#include "game/games/stackjump/block_spawner.h"

#include <vector>

namespace scenes::stackjump {

// Physics layers: blocks meet the character's feet and body and the tutorial's volume; pickups
// meet only the character's collector; nothing else meets anything.
enum Layer : int { kBlocks = 8, kFeet = 9, kBody = 10, kPickups = 11, kTutorialVolume = 12, kCollector = 13 };

// Sets which of those layers meet.
void SetUpLayers();

// Sizes the triggers are measured against: a block is 1 high, its top face kBlockWidth square.
inline constexpr float kBlockWidth = 1.6f;
inline constexpr float kFeetHalfWidth = 0.25f;
inline constexpr float kStartingDistance = 7.5f;
inline constexpr float kTutorialBlockSpeed = 3.0f;

// Registers every template (again on each load: builders may run many times).
void RegisterTemplates();
// The block templates of each zone, for the spawner.
std::vector<StackJump::BlockSpawnCollections> BlockCollections();

}  // namespace scenes::stackjump
