#pragma once
// Weighted pools of track objects. Everything a run uses is made once, when the scene starts, and
// handed out and taken back by activating and re-parenting: an instance is in use exactly while it
// is active in the tree. Main thread only.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/storage/resources.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace FutureTwist {

class PoolManager;

// The variants of one kind of object, each made `poolSizePerVariant` times.
class SpawnSet final : public engine::Component {
public:
    SpawnSet(std::string objectName, int poolSizePerVariant, std::vector<engine::TemplateFn> variants);

    // Makes the instances under `instanceParent`, inactive, named objectName_variant_index (both from
    // 1). Does nothing without a pool manager or when already made.
    void CreatePoolInstanceObjects(PoolManager* poolMgr, engine::Node* instanceParent);
    // A free instance picked at random; nullptr when every one is in use.
    engine::Node* GetRandomPoolInstanceObject();
    void SortInstances();

    const std::vector<engine::Ref<engine::Node>>& PoolInstances() const { return _poolInstances; }
    bool IsPoolInitialized() const { return _isPoolInitialized; }

private:
    std::string _objectName;
    int _poolSizePerVariant;
    std::vector<engine::TemplateFn> _variants;
    std::vector<engine::Ref<engine::Node>> _poolInstances;
    std::vector<engine::Node*> _availableInstances;  // scratch of the last request; capacity kept
    bool _isPoolInitialized = false;
};

struct PoolObjectSettings {
    engine::Ref<SpawnSet> spawnObject;
    int spawnWeight = 0;
};

class ObjectPool final : public engine::Component {
public:
    explicit ObjectPool(std::vector<PoolObjectSettings> poolObject) : _poolObject(std::move(poolObject)) {}

    // Sums the weights and makes every set's instances. A set listed twice is made once but weighs twice.
    void FillPool(PoolManager* poolMgr, engine::Node* instanceParent);
    // A weighted pick of a set, then a free instance of that set (nullptr if it has none: no other
    // set is tried), or nullptr when the weights sum to 0.
    engine::Node* GetNextObject();
    int TotalSpawnWeight() const { return _totalSpawnWeight; }

private:
    std::vector<PoolObjectSettings> _poolObject;
    int _totalSpawnWeight = 0;
};

// The scene's four pools and the nodes their instances live under.
class PoolManager final : public engine::Component {
public:
    struct Pools {
        engine::Ref<ObjectPool> obstacleBlockPoolSet;
        engine::Ref<engine::Node> obstacleBlockInstanceParent;
        engine::Ref<ObjectPool> platformBlockPoolSet;
        engine::Ref<engine::Node> platformBlockInstanceParent;
        engine::Ref<ObjectPool> powerupPoolSet;
        engine::Ref<engine::Node> powerupInstanceParent;
        engine::Ref<ObjectPool> goCheckPoolSet;
        engine::Ref<engine::Node> goCheckInstanceParent;
    };
    explicit PoolManager(Pools pools) : _pools(std::move(pools)) {}

    // Fills the pools in the order obstacle blocks, chunks, power-ups, go-check markers. The scene
    // also calls it first thing, before anything asks for an object.
    void Awake() override;

    ObjectPool* GetObsBlockPoolSet() const { return _pools.obstacleBlockPoolSet.Get(); }
    ObjectPool* GetChunkPoolSet() const { return _pools.platformBlockPoolSet.Get(); }
    ObjectPool* GetPowerupPoolSet() const { return _pools.powerupPoolSet.Get(); }
    ObjectPool* GetGoCheckPoolSet() const { return _pools.goCheckPoolSet.Get(); }
    void SetObsBlockParent(engine::Node& node) const { Reparent(node, _pools.obstacleBlockInstanceParent); }
    void SetPFChunkParent(engine::Node& node) const { Reparent(node, _pools.platformBlockInstanceParent); }
    void SetPowerupParent(engine::Node& node) const { Reparent(node, _pools.powerupInstanceParent); }
    void SetGoCheckParent(engine::Node& node) const { Reparent(node, _pools.goCheckInstanceParent); }

private:
    static void Reparent(engine::Node& node, const engine::Ref<engine::Node>& parent);
    Pools _pools;
};

// A marker: where and how a spawned object is placed.
class Spawner final : public engine::Component {
public:
    // The pool's next object, placed at this marker's world pose and activated; nullptr when none.
    engine::Node* Spawn(ObjectPool* objectPool) const;
};

}  // namespace FutureTwist
