#pragma once
// Every collider and rigid body that exists, in a stable order, for the physics world to read at
// each step. Components join on construction and leave on destruction; whether they take part is
// decided at each step from IsActiveAndEnabled(). Internal to engine/physics.

#include "engine/core/app.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace engine::physics {

template <typename T>
class Registry {
public:
    void Add(T* item) { _items.push_back(item); }
    // Keeps the order of the others: the world adds objects to Bullet in this order, and Bullet's
    // results depend on it.
    void Remove(T* item) {
        for (auto& slot : _items) {
            if (slot == item) {
                slot = nullptr;
                _holes = true;
                return;
            }
        }
    }
    // Drops removed slots; call only when no one iterates.
    void Compact() {
        if (!_holes) {
            return;
        }
        std::erase(_items, nullptr);
        _holes = false;
    }
    const std::vector<T*>& Items() const { return _items; }

private:
    std::vector<T*> _items;
    bool _holes = false;
};

// The current App's.
Registry<Collider>& Colliders();
Registry<RigidBody>& Bodies();
std::uint64_t NextSerial();

// Takes `item` off the current App's registry; nothing to do when it outlives the App.
template <typename T>
void Leave(T* item) {
    if (App* app = App::TryCurrent()) {
        if (auto* registry = app->FindLocal<Registry<T>>()) {
            registry->Remove(item);
        }
    }
}

}  // namespace engine::physics
