/*
 * Makes all instances up front, then answers a request with two draws: a weighted one picks a set,
 * an even one picks a free instance inside it. No list of used instances is kept; whether a node
 * is active in the tree decides it afresh on each request, so deactivating a node is what gives it
 * back. PoolManager::Awake has to run before a Spawner asks, because until then the sets are
 * empty.
 */
#include "game/games/futuretwist/pool.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/games/futuretwist/constants.h"

#include <fmt/format.h>

namespace FutureTwist {

SpawnSet::SpawnSet(std::string objectName, int poolSizePerVariant, std::vector<engine::TemplateFn> variants)
    : _objectName(std::move(objectName)), _poolSizePerVariant(poolSizePerVariant), _variants(std::move(variants)) {}

void SpawnSet::CreatePoolInstanceObjects(PoolManager* poolMgr, engine::Node* instanceParent) {
    if (poolMgr == nullptr || instanceParent == nullptr || _isPoolInitialized) {
        return;
    }
    for (std::size_t v = 0; v < _variants.size(); ++v) {
        for (int i = 1; i <= _poolSizePerVariant; ++i) {
            engine::Node* made = nullptr;
            {
                // The instance's components wake (and record their authored pose) once it is wired.
                engine::BuildScope scope;
                made = &_variants[v](*instanceParent);
            }
            made->SetName(
                fmt::format("{}{}{}{}{}", _objectName, Constants::POOL_NAME_SEPARATOR, v + 1, Constants::POOL_NAME_SEPARATOR, i));
            made->SetActive(false);
            _poolInstances.emplace_back(made);
        }
    }
    // Room for the case that all instances are free, so refilling the list on a request doesn't
    // allocate.
    _availableInstances.reserve(_poolInstances.size());
    _isPoolInitialized = true;
}

void SpawnSet::SortInstances() {
    _availableInstances.clear();
    for (const engine::Ref<engine::Node>& instance : _poolInstances) {
        // The ancestors count too: an instance under a deactivated parent is taken as free even if
        // its own flag is on.
        if (engine::Node* node = instance.Get(); node && !node->ActiveInTree()) {
            _availableInstances.push_back(node);
        }
    }
}

engine::Node* SpawnSet::GetRandomPoolInstanceObject() {
    SortInstances();
    if (_availableInstances.empty()) {
        return nullptr;
    }
    return _availableInstances[engine::Random::RangeInt(0, static_cast<int>(_availableInstances.size()))];
}

void ObjectPool::FillPool(PoolManager* poolMgr, engine::Node* instanceParent) {
    if (poolMgr == nullptr || instanceParent == nullptr) {
        return;
    }
    for (PoolObjectSettings& entry : _poolObject) {
        // GetNextObject skips the same entries, so the weight of an entry without a set is missing
        // from both the total and the walk.
        if (!entry.spawnObject) {
            continue;
        }
        _totalSpawnWeight += entry.spawnWeight;
        entry.spawnObject->CreatePoolInstanceObjects(poolMgr, instanceParent);
    }
}

engine::Node* ObjectPool::GetNextObject() {
    int r = engine::Random::RangeInt(0, _totalSpawnWeight);
    for (PoolObjectSettings& entry : _poolObject) {
        if (!entry.spawnObject) {
            continue;
        }
        // With weights 3 and 1 the draw is 0 to 3. A draw of 2 falls to -1 at the first entry and
        // picks it; a draw of 3 falls to 0 there, then to -1 at the second.
        r -= entry.spawnWeight;
        if (r < 0) {
            return entry.spawnObject->GetRandomPoolInstanceObject();
        }
    }
    return nullptr;
}

void PoolManager::Awake() {
    const auto fill = [this](const engine::Ref<ObjectPool>& pool, const engine::Ref<engine::Node>& parent) {
        if (pool) {
            pool->FillPool(this, parent.Get());
        }
    };
    fill(_pools.obstacleBlockPoolSet, _pools.obstacleBlockInstanceParent);
    fill(_pools.platformBlockPoolSet, _pools.platformBlockInstanceParent);
    fill(_pools.powerupPoolSet, _pools.powerupInstanceParent);
    fill(_pools.goCheckPoolSet, _pools.goCheckInstanceParent);
}

void PoolManager::Reparent(engine::Node& node, const engine::Ref<engine::Node>& parent) {
    if (parent) {
        node.SetParent(parent.Get());
    }
}

engine::Node* Spawner::Spawn(ObjectPool* objectPool) const {
    engine::Node* node = objectPool ? objectPool->GetNextObject() : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    // The pose is set while the node is still inactive, so whatever reacts to the activation finds
    // it in its new place.
    node->SetWorldPosition(GetNode().WorldPosition());
    node->SetWorldRotation(GetNode().WorldRotation());
    node->SetActive(true);
    return node;
}

}  // namespace FutureTwist
