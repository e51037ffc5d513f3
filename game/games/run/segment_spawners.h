#pragma once
// Simpler track pieces placed by distance, for scenes that lay road segments and authored groups
// rather than generated chunks (the two do not interact), and the small clean-up components.
//
// The lists they pick from are checked when they are made: an empty one is refused with
// std::invalid_argument, as a pick from it would index out of range mid-run.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/games/shared/score_counters.h"

#include <string>
#include <vector>

namespace Games::Run {

class Difficulty;

class RoadElement final : public engine::Component {
public:
    explicit RoadElement(float roadLength = 30.0f) : _roadLength(roadLength) {}
    float RoadLength() const { return _roadLength; }

private:
    float _roadLength;
};

// Road elements of one zone look, from a small cache reused in turn.
class ZoneSpawner final : public engine::Component {
public:
    ZoneSpawner(std::string roadPrefab, engine::Node& container, int cacheSize = 2);
    RoadElement& Spawn();

private:
    std::string _roadPrefab;
    engine::Ref<engine::Node> _container;
    int _cacheSize;
    std::vector<engine::Ref<RoadElement>> _cache;
    int _roadCounter = 0;
};

// Lays road elements ahead of the runner, each zone in the next spawner's look.
class TrackSpawner final : public engine::Component, public IZoneCounter {
public:
    TrackSpawner(engine::Node& player, engine::Node& trackContainer, std::vector<engine::Ref<ZoneSpawner>> spawners,
                 float zoneLength = 100.0f, float spawnOffset = 15.0f);
    int ZoneCount() const override { return _zoneCounter; }
    void Update() override;

private:
    engine::Ref<engine::Node> _player;
    engine::Ref<engine::Node> _trackContainer;
    std::vector<engine::Ref<ZoneSpawner>> _spawners;
    float _zoneLength;
    float _spawnOffset;
    int _zoneCounter = 0;
};

// An authored group of hazards or pickups, removed once the runner is _despawnDistance past it.
class GroupBounds final : public engine::Component {
public:
    static constexpr float _despawnDistance = 30.0f;
    explicit GroupBounds(float groupLength = 1.0f) : _groupLength(groupLength) {}
    void Initialize(engine::Node& player) { _player = &player; }
    float GroupLength() const { return _groupLength; }
    void Update() override;

private:
    float _groupLength;
    engine::Ref<engine::Node> _player;
};

struct ObstacleSpawnerDef {
    std::vector<std::string> obstacleVariants;  // GroupBounds templates
    std::vector<std::string> shields;
    float spawnOffset = 25.0f;
    float minInterval = 1.5f;
    float maxInterval = 2.5f;
    float averageShieldInterval = 50.0f;
    float randomShieldIntervalOffset = 15.0f;
};

class ObstacleSpawner final : public engine::Component {
public:
    ObstacleSpawner(const ObstacleSpawnerDef& def, engine::Node& target, Difficulty& difficulty, engine::Node& container);

    void SpawnPickup(const std::string& group, float offset);
    float NextSpawn() const { return _nextSpawn; }
    float NextShieldSpawn() const { return _nextShieldSpawn; }

    void Start() override;
    void OnEnable() override { _gameRunning = true; }
    void OnDisable() override { _gameRunning = false; }
    void Update() override;

private:
    float ShieldInterval();
    void SpawnGroup(const std::string& group, float offset);

    ObstacleSpawnerDef _def;
    engine::Ref<engine::Node> _target;
    engine::Ref<Difficulty> _difficulty;
    engine::Ref<engine::Node> _container;
    float _nextSpawn = 0.0f;
    float _nextShieldSpawn = 0.0f;
    bool _gameRunning = false;
};

// Removes its object after _despawnTime seconds of play; the whole count waits while the runner is
// dead (the game controller sets the process-wide pause).
class DespawnTimer final : public engine::Component {
public:
    // Held while the run is paused (the current App's); no timer counts then.
    static void SetPaused(bool paused);
    static bool Paused();
    explicit DespawnTimer(float despawnTime = 20.0f) : _despawnTime(despawnTime) {}
    void Update() override;

private:
    float _despawnTime;
};

// Keeps its x at the target's x plus an offset, after the frame's updates.
class MoveWithPlayer final : public engine::Component {
public:
    MoveWithPlayer(engine::Node& target, float offset) : _target(target), _offset(offset) {}
    void LateUpdate() override;

private:
    engine::Ref<engine::Node> _target;
    float _offset;
};

}  // namespace Games::Run
