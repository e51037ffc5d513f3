/*
 * Lays the track by moving a build front along +x and placing pooled nodes at it. Awake makes the
 * spares, lays the empty opening chunks and listens for zone changes; Start then runs the Build
 * routine, which asks the generator for one chunk at a time. GetPooled serves objects and ground
 * alike, reusing the oldest slot of a full pool. A zone change only moves _currentPreset; nodes of
 * the old biome go back to the spares when their slot comes up, and nodes of the new one are taken
 * from there.
 */
#include "game/games/run/level_builder.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/storage/resources.h"
#include "game/games/run/character_movement_controller.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/enemy.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Games::Run {

using TrackGeneration::Chunk;
using TrackGeneration::ECellType;

namespace {

void RequireTemplate(const std::string& path, std::string_view what) {
    if (path.empty() || !engine::Resources::HasTemplate(path)) {
        throw std::invalid_argument(fmt::format("Run level: {} has no template (\"{}\")", what, path));
    }
}

}  // namespace

LevelBuilder::LevelBuilder(const LevelBuilderDef& def, Difficulty& difficulty, CharacterMovementController& target,
                           engine::Node& content)
    : _difficulty(difficulty),
      _target(target),
      _content(content),
      _shieldTemplate(def.shieldTemplate),
      _pointTemplate(def.pointTemplate),
      _cellSize(def.cellSize),
      _presets(def.presets),
      _chunkPosition(def.chunkPosition),
      _emptyChunkCount(def.emptyChunkCount),
      _chunkPrebuildOffset(def.chunkPrebuildOffset),
      _chunkLength(def.chunkLength),
      _maxChunks(def.maxChunks) {
    if (_maxChunks == 0) {
        throw std::invalid_argument("Run level: the ground pool holds 0 pieces (_maxChunks is 0)");
    }
    // The division drops the remainder: 3 x 10 / 2 gives 15 objects a pool, but 1 x 1 / 2 gives 0.
    // GetPooled would then index an empty vector and take a remainder by zero.
    if (ObjectsPoolSize() == 0) {
        throw std::invalid_argument(fmt::format(
            "Run level: the object pools hold 0 objects ((_chunkLength {} x _maxChunks {}) / 2)", _chunkLength, _maxChunks));
    }
    if (_presets.empty()) {
        throw std::invalid_argument("Run level: no biome presets");
    }
    for (const auto& preset : _presets) {
        if (!preset || preset->GroundTemplates().empty()) {
            throw std::invalid_argument(
                fmt::format("Run level: biome {} has no ground pieces", preset ? preset->Name() : "(none)"));
        }
        for (const std::string& ground : preset->GroundTemplates()) {
            RequireTemplate(ground, "a ground piece of biome " + preset->Name());
        }
        RequireTemplate(preset->ObstacleTemplate, "the obstacle of biome " + preset->Name());
        RequireTemplate(preset->EnemyTemplate, "the enemy of biome " + preset->Name());
    }
    RequireTemplate(_shieldTemplate, "the shield pickup");
    RequireTemplate(_pointTemplate, "the point pickup");
    _groundPool.objects.reserve(_maxChunks);
    for (Pool& pool : _objectPools) {
        pool.objects.reserve(static_cast<std::size_t>(ObjectsPoolSize()));
    }
    // The generator gets a callback rather than a row, so it can read the settings in force at the
    // time it asks.
    _generator = std::make_unique<TrackGeneration::RunGameChunkGenerator>(
        _chunkLength, [this] { return _difficulty->Settings(); }, def.claimConfigs);
}

void LevelBuilder::Awake() {
    // Spares come first, because the empty chunks below already draw their ground pieces from
    // them.
    MakeSpares();
    for (int i = 0; i < _emptyChunkCount; ++i) {
        BuildChunk(nullptr);
    }
    _onZone =
        _difficulty->OnZoneChange.Add([this](int) { _currentPreset = (_currentPreset + 1) % static_cast<int>(_presets.size()); });
}

void LevelBuilder::Pause() {
    StopRoutine(_buildRoutine);
    _buildRoutine = {};
}

void LevelBuilder::Resume() {
    // Stopping the old routine first keeps a repeated Resume from leaving two Build loops that
    // both advance the front.
    Pause();
    _buildRoutine = StartRoutine(Build());
}

engine::Routine LevelBuilder::Build() {
    while (true) {
        // With an offset of 30 and the runner at x 10, chunks are added while the front is below
        // 40. The wait at the end of each pass spreads a large gap over several frames.
        if (_target && _chunkPosition.x < _target->GetNode().WorldPosition().x + _chunkPrebuildOffset) {
            _generator->MoveNext();
            BuildChunk(_generator->Current());
        }
        co_await engine::Wait::EndOfFrame();
    }
}

void LevelBuilder::BuildChunk(const Chunk* chunk) {
    if (chunk) {
        BuildObjects(*chunk, _chunkPosition);
    }
    BuildGround(_chunkPosition);
    // Moves by the chunk's full length, empty or not: 3 rows of 1 unit move the front 3 units.
    _chunkPosition.x += _cellSize.x * static_cast<float>(_chunkLength);
}

void LevelBuilder::BuildObjects(const Chunk& chunk, const glm::vec3& pivot) {
    for (const Chunk::Cell& cell : chunk.Objects()) {
        engine::Node& object =
            GetPooled(PoolFor(cell.Type), static_cast<std::size_t>(ObjectsPoolSize()), &LevelBuilder::ObjectTemplate, cell.Type);
        // The sign of z also picks the side an enemy faces, so this is worked out before the enemy
        // is turned.
        const float z = pivot.z + _cellSize.y * static_cast<float>(cell.Position.y);
        if (cell.Type == ECellType::Enemy) {
            if (auto* enemy = object.GetComponent<Enemy>()) {
                enemy->SetRotation(z > 0.0f ? ERoadSide::Left : ERoadSide::Right);
            }
        }
        // A reused node still stands where its last use left it, and an enemy may have changed
        // lanes since, so the whole position is written.
        object.SetLocalPosition({pivot.x + _cellSize.x * static_cast<float>(cell.Position.x), pivot.y, z});
        object.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void LevelBuilder::BuildGround(const glm::vec3& pivot) {
    engine::Node& ground = GetPooled(_groundPool, _maxChunks, &LevelBuilder::GroundTemplate, ECellType::None);
    // Only x follows the front; y and z stay as the ground piece has them.
    const glm::vec3 own = ground.LocalPosition();
    ground.SetLocalPosition({pivot.x, own.y, own.z});
    ground.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Fills the pool up to poolSize, then goes round it as a ring. With a size of 3, the fourth
// request reuses slot 0 and the fifth slot 1. A given pool must get the same size on each call, or
// `next` would no longer point at the oldest slot.
engine::Node& LevelBuilder::GetPooled(Pool& pool, std::size_t poolSize,
                                      const std::string& (LevelBuilder::*templateName)(ECellType), ECellType type) {
    PoolObject* slot = nullptr;
    if (pool.objects.size() < poolSize) {
        slot = &pool.objects.emplace_back();
    } else {
        slot = &pool.objects[pool.next];
        pool.next = (pool.next + 1) % poolSize;
        // The node is handed back under the template it was made from, before the slot forgets it.
        // A slot of the current biome keeps its node and skips the renewal below.
        if (slot->Transform && slot->Preset != _currentPreset) {
            KeepSpare(*slot->Template, *slot->Transform);
            slot->Transform.Reset();
        }
    }
    // A new object, or one of an old biome, or one someone destroyed: destroyed objects never return.
    if (!slot->Transform) {
        // The slot keeps the address of this string, so templateName has to return one that
        // outlives the slot, such as a preset's or the builder's own, not a temporary.
        const std::string& made = (this->*templateName)(type);
        slot->Transform = &TakeSpare(made);
        slot->Template = &made;
        slot->Preset = _currentPreset;
    }
    // Pickups are hidden when collected, so a reused node may be inactive here.
    slot->Transform->SetActive(true);
    return *slot->Transform;
}

// As many of each template as its pool can hold at once: the ring of ground pieces takes a biome's
// pieces in turn, so a piece is at most one in groundPieces of them (and one more for the rounding).
void LevelBuilder::MakeSpares() {
    engine::Node& parent = GetNode().AddChild("Spares");
    _spareParent = &parent;
    const auto objects = static_cast<std::size_t>(ObjectsPoolSize());
    for (const auto& preset : _presets) {
        const std::size_t pieces = preset->GroundTemplates().size();
        for (const std::string& ground : preset->GroundTemplates()) {
            // Rounded up, plus one: 10 chunks over 3 pieces give (10 + 2) / 3 + 1 = 5 of each.
            MakeSpares(ground, (_maxChunks + pieces - 1) / pieces + 1);
        }
        MakeSpares(preset->ObstacleTemplate, objects);
        MakeSpares(preset->EnemyTemplate, objects);
    }
    MakeSpares(_shieldTemplate, objects);
    MakeSpares(_pointTemplate, objects);
    parent.SetActive(false);  // after they woke, so that taking one wakes nothing for the first time
    // Room for all the spares at once, so that moving them under the content later need not grow
    // its child list.
    _content->ReserveChildren(_content->ChildCount() + parent.ChildCount());
}

void LevelBuilder::MakeSpares(const std::string& templateName, std::size_t count) {
    for (const Spares& spares : _spares) {
        if (*spares.templateName == templateName) {
            return;  // a template two biomes share
        }
    }
    Spares& spares = _spares.emplace_back(Spares{.templateName = &templateName});
    // The extra room is for nodes that KeepSpare brings back on top of the first stock; with 10
    // chunks and 15 objects a pool it is 15.
    spares.nodes.reserve(count + static_cast<std::size_t>(std::max<int>(_maxChunks, ObjectsPoolSize())));
    for (std::size_t i = 0; i < count; ++i) {
        spares.nodes.emplace_back(&engine::Resources::Instantiate(templateName, *_spareParent));
    }
}

engine::Node& LevelBuilder::TakeSpare(const std::string& templateName) {
    for (Spares& spares : _spares) {
        if (*spares.templateName != templateName) {
            continue;
        }
        while (!spares.nodes.empty()) {
            const engine::Ref<engine::Node> node = spares.nodes.back();
            spares.nodes.pop_back();
            // A spare may have been destroyed while it waited; its reference then tests false and
            // the next one is tried.
            if (node) {
                node->SetParent(_content.Get(), false);
                return *node;
            }
        }
        break;
    }
    return engine::Resources::Instantiate(templateName, *_content);  // more than the pools were thought to need
}

void LevelBuilder::KeepSpare(const std::string& templateName, engine::Node& node) {
    for (Spares& spares : _spares) {
        if (*spares.templateName == templateName) {
            node.SetParent(_spareParent.Get(), false);
            spares.nodes.emplace_back(&node);
            return;
        }
    }
    engine::Destroy(node);
}

const std::string& LevelBuilder::ObjectTemplate(ECellType type) {
    BiomePreset& preset = *_presets[static_cast<std::size_t>(_currentPreset)];
    switch (type) {
    case ECellType::Obstacle: return preset.ObstacleTemplate;
    case ECellType::Enemy: return preset.EnemyTemplate;
    case ECellType::Shield: return _shieldTemplate;
    case ECellType::Point: return _pointTemplate;
    case ECellType::None: break;
    }
    // BuildObjects does not get here with None, since PoolFor throws for it first.
    engine::log::Error("There is no prefab of type {}!", ToString(type));
    return _pointTemplate;
}

const std::string& LevelBuilder::GroundTemplate(ECellType /*type*/) {
    // Asked only when a slot needs another node, so plain reuse does not use up a turn of the
    // preset's pieces.
    return _presets[static_cast<std::size_t>(_currentPreset)]->GroundTemplate();
}

std::size_t LevelBuilder::PoolIndex(ECellType type) {
    // Cell types count from 1 after None, so 1 to 4 map to pools 0 to 3; the order must match
    // _objectPools.
    const int index = static_cast<int>(type) - 1;
    if (index < 0 || index >= 4) {
        throw std::out_of_range(fmt::format("No pool for cells of type {}", ToString(type)));
    }
    return static_cast<std::size_t>(index);
}

std::size_t LevelBuilder::PoolCount(ECellType type) const { return PoolFor(type).objects.size(); }

}  // namespace Games::Run
