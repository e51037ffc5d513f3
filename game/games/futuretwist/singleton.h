#pragma once
// Single-instance bases of the FutureTwist scene objects, T being the deriving type:
//   Singleton: the newest T of the loaded scenes is the instance (each scene brings its own);
//   PersistentSingleton: the first T survives scene loads and later ones destroy themselves;
//   PersistentHumbleSingleton: the newest T survives scene loads and destroys the older ones.
// A deriving type that overrides Awake calls the base's first. The instance is the current App's.

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"

#include <typeinfo>
#include <vector>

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

template <typename T>
class PersistentSingleton : public engine::Component {
public:
    static T* InstanceIfAny() { return engine::InstanceSlot<T>().Get(); }

    void Awake() override { _enabled = engine::ClaimSingleInstance(static_cast<T&>(*this), engine::InstanceSlot<T>()); }
    bool IsEnabledInstance() const { return _enabled; }

private:
    bool _enabled = false;  // set when this one took the slot
};

template <typename T>
class PersistentHumbleSingleton : public engine::Component {
public:
    static T* InstanceIfAny() { return engine::InstanceSlot<T>().Get(); }
    float InitializationTime() const { return _initializationTime; }

    void Awake() override {
        _initializationTime = static_cast<float>(engine::Time::RealTime());
        engine::KeepAcrossLoads(GetNode());
        std::erase_if(Live(), [](const engine::Ref<T>& t) { return !t; });
        for (const engine::Ref<T>& other : Live()) {
            if (other.Get() != this && other->_initializationTime < _initializationTime) {
                engine::Destroy(other->GetNode());
            }
        }
        Live().push_back(static_cast<T*>(this));
        if (engine::Ref<T>& instance = engine::InstanceSlot<T>(); !instance) {
            instance = static_cast<T*>(this);  // the older ones are gone now
        }
    }

private:
    struct Woken {
        std::vector<engine::Ref<T>> live;  // every T that woke in the App; gone ones read empty
    };
    static std::vector<engine::Ref<T>>& Live() { return engine::App::Current().Local<Woken>().live; }
    float _initializationTime = 0.0f;
};

}  // namespace FutureTwist
