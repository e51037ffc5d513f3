#pragma once
// The single-instance base of the FutureTwist scene objects, T being the deriving type: the newest
// T of the loaded scenes is the instance (each scene brings its own). A deriving type that
// overrides Awake calls the base's first.

#include "engine/core/component.h"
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
        _instance = &engine::Scenes::Active().CreateNode(typeid(T).name()).template AddComponent<T>();
        return *_instance.Get();
    }
    // Like Instance but never makes one: what "if the level hub exists" asks.
    static T* InstanceIfAny() {
        if (!_instance) {
            _instance = detail::FindInScene<T>();
        }
        return _instance.Get();
    }

    void Awake() override { _instance = static_cast<T*>(this); }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace FutureTwist
