/*
 * Places road pieces and object groups ahead of a moving target and clears objects away by
 * distance or time. TrackSpawner's own node marks the build front: it moves a ZoneSpawner there,
 * has it supply a piece, then steps on by that piece's length. ObstacleSpawner works from distance
 * marks instead, each group pushing the next mark on, and hands the target to the group's
 * GroupBounds so that the group can remove itself. Road pieces are recycled, whereas groups are
 * instantiated anew.
 */
#include "game/games/run/segment_spawners.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/storage/resources.h"
#include "game/games/run/difficulty.h"

#include <limits>
#include <stdexcept>

namespace Games::Run {

ZoneSpawner::ZoneSpawner(std::string roadPrefab, engine::Node& container, int cacheSize)
    : _roadPrefab(std::move(roadPrefab)), _container(container), _cacheSize(cacheSize) {
    if (_cacheSize <= 0) {
        throw std::invalid_argument("ZoneSpawner: the road cache must hold at least one element");
    }
}

RoadElement& ZoneSpawner::Spawn() {
    const glm::vec3 at = GetNode().WorldPosition();
    RoadElement* element = nullptr;
    // The first calls build pieces until the cache is full; after that the oldest is moved to the
    // front again. With a size of 2, the third call has the counter at 2 and takes index 0. The
    // size thus caps how many pieces of this look exist at once.
    if (_roadCounter < _cacheSize) {
        engine::Node& node = engine::Resources::Instantiate(_roadPrefab, *_container);
        element = node.GetComponent<RoadElement>();
        if (!element) {
            throw std::invalid_argument("ZoneSpawner: template " + _roadPrefab + " has no RoadElement");
        }
        _cache.emplace_back(element);
    } else {
        element = &*_cache[static_cast<std::size_t>(_roadCounter % _cacheSize)];
    }
    element->GetNode().SetWorldPosition(at);
    element->GetNode().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ++_roadCounter;
    return *element;
}

TrackSpawner::TrackSpawner(engine::Node& player, engine::Node& trackContainer, std::vector<engine::Ref<ZoneSpawner>> spawners,
                           float zoneLength, float spawnOffset)
    : _player(player),
      _trackContainer(trackContainer),
      _spawners(std::move(spawners)),
      _zoneLength(zoneLength),
      _spawnOffset(spawnOffset) {
    if (_spawners.empty()) {
        throw std::invalid_argument("TrackSpawner: no zone spawners");
    }
}

void TrackSpawner::Update() {
    engine::Node& self = GetNode();
    // Pieces need a positive length, or the loop would not end. With an offset of 15 and pieces of
    // 30, a runner and front at 0 get one piece, and the next follows once the runner has passed
    // 15.
    while (self.WorldPosition().x < _player->WorldPosition().x + _spawnOffset) {
        ZoneSpawner& spawner = *_spawners[static_cast<std::size_t>(_zoneCounter) % _spawners.size()];
        spawner.GetNode().SetWorldPosition(self.WorldPosition());
        RoadElement& element = spawner.Spawn();
        element.GetNode().SetParent(&*_trackContainer);
        self.Translate({element.RoadLength(), 0.0f, 0.0f});
    }
    // The counter moves at most one zone per frame. With a zone length of 100, a front at 30 takes
    // it from 0 to 1, and one at 120 from 1 to 2.
    if (self.WorldPosition().x > _zoneLength * static_cast<float>(_zoneCounter)) {
        ++_zoneCounter;
    }
}

void GroupBounds::Update() {
    if (_player && _player->WorldPosition().x - GetNode().WorldPosition().x > _despawnDistance) {
        engine::Destroy(GetNode());
    }
}

ObstacleSpawner::ObstacleSpawner(const ObstacleSpawnerDef& def, engine::Node& target, Difficulty& difficulty,
                                 engine::Node& container)
    : _def(def), _target(target), _difficulty(difficulty), _container(container) {
    if (_def.obstacleVariants.empty() || _def.shields.empty()) {
        throw std::invalid_argument("ObstacleSpawner: the obstacle and shield group lists must not be empty");
    }
}

float ObstacleSpawner::ShieldInterval() {
    const float chance = _difficulty->Settings().PowerupChance;
    // An infinite mark is never behind the front, so no shield comes. Otherwise a lower chance
    // widens the gap: with the default intervals, 0.5 gives 50 + 15 * 2 = 80, and 1 gives 65.
    if (chance <= 0.0f) {
        return std::numeric_limits<float>::infinity();
    }
    return _def.averageShieldInterval + _def.randomShieldIntervalOffset * (1.0f / chance);
}

void ObstacleSpawner::Start() {
    _nextSpawn = _target->WorldPosition().x + _def.spawnOffset;
    _nextShieldSpawn = ShieldInterval();
}

void ObstacleSpawner::Update() {
    if (!_gameRunning) {
        return;
    }
    const float front = _target->WorldPosition().x + _def.spawnOffset;
    if (_nextSpawn > front) {
        return;
    }
    // A due shield takes an obstacle's turn, so it waits for the next spawn mark and the two are
    // not placed together.
    if (_nextShieldSpawn < front) {
        const auto& list = _def.shields;
        SpawnGroup(list[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(list.size())))], _def.spawnOffset);
        _nextShieldSpawn += ShieldInterval();
    } else {
        const auto& list = _def.obstacleVariants;
        SpawnGroup(list[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(list.size())))], _def.spawnOffset);
    }
}

void ObstacleSpawner::SpawnPickup(const std::string& group, float offset) { SpawnGroup(group, offset); }

void ObstacleSpawner::SpawnGroup(const std::string& group, float offset) {
    engine::Node& node = engine::Resources::Instantiate(group, *_container);
    node.SetWorldPosition({_target->WorldPosition().x + offset, GetNode().WorldPosition().y, 0.0f});
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    float length = 1.0f;
    if (auto* bounds = node.GetComponent<GroupBounds>()) {
        bounds->Initialize(*_target);
        length = bounds->GroupLength();
    }
    // Added to the old mark, not to the runner's place: a group of length 4 with a gap of 2 moves
    // it from 25 to 31. SpawnPickup comes through here too, so it also delays the next group.
    _nextSpawn += length + engine::Random::RangeFloat(_def.minInterval, _def.maxInterval);
}

namespace {
struct DespawnPause {
    bool paused = false;
};
}  // namespace

void DespawnTimer::SetPaused(bool paused) { engine::App::Current().Local<DespawnPause>().paused = paused; }
bool DespawnTimer::Paused() { return engine::App::Current().Local<DespawnPause>().paused; }

void DespawnTimer::Update() {
    if (Paused()) {
        return;
    }
    // The object goes on the update after the count has run out, not in the same one.
    if (_despawnTime > 0.0f) {
        _despawnTime -= engine::Time::DeltaTime();
    } else {
        engine::Destroy(GetNode());
    }
}

void MoveWithPlayer::LateUpdate() {
    if (!_target) {
        return;
    }
    // Starting from the present position keeps y and z as they are.
    glm::vec3 position = GetNode().WorldPosition();
    position.x = _target->WorldPosition().x + _offset;
    GetNode().SetWorldPosition(position);
}

}  // namespace Games::Run
