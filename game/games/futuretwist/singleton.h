#pragma once
// The single-instance base of the FutureTwist scene objects, T being the deriving type: the newest
// T of the loaded scenes is the instance (each scene brings its own). A deriving type that
// overrides Awake calls the base's first. The instance is the current App's.

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <typeinfo>

namespace FutureTwist {

namespace detail {
template <typename T>
T* FindInScene() {
    engine::Scene& scene = engine::Scenes::Active();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace detail

template <typename T>
class Singleton : public engine::Component {
public:
    // The instance: the stored one, else one found in the scene, else a new object made for it.
    static T& Instance() {
        if (T* found = InstanceIfAny()) {
            return *found;
        }
        engine::Ref<T>& instance = engine::InstanceSlot<T>();
        instance = &engine::Scenes::Active().CreateNode(typeid(T).name()).template AddComponent<T>();
        return *instance.Get();
    }
    // Like Instance but never makes one: what "if the level hub exists" asks.
    static T* InstanceIfAny() {
        engine::Ref<T>& instance = engine::InstanceSlot<T>();
        if (!instance) {
            instance = detail::FindInScene<T>();
        }
        return instance.Get();
    }

    void Awake() override { engine::InstanceSlot<T>() = static_cast<T*>(this); }
};

}  // namespace FutureTwist
