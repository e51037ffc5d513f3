#pragma once
// Scene objects that must exist once per App, their slot the App's (instance_slot.h):
//
//   void AsyncProcessor::Awake() { engine::ClaimSingleInstance(*this, engine::InstanceSlot<AsyncProcessor>()); }
//
// The first instance takes the slot and survives scene loads; a later one destroys its
// own node. Call it from Awake. Scene-bound single instances use ClaimSceneInstance: they take the
// slot only while it is empty and stay with their scene.

#include "engine/core/node.h"
#include "engine/core/object.h"

namespace engine {

// True when `self` is (now) the instance.
template <typename T>
bool ClaimSingleInstance(T& self, Ref<T>& instance) {
    if (T* current = instance.Get(); current && current != &self) {
        Destroy(self.GetNode());
        return false;
    }
    instance = Ref<T>(self);
    KeepAcrossLoads(self.GetNode());
    return true;
}

template <typename T>
bool ClaimSceneInstance(T& self, Ref<T>& instance) {
    if (instance && instance.Get() != &self) {
        return false;
    }
    instance = Ref<T>(self);
    return true;
}

}  // namespace engine
