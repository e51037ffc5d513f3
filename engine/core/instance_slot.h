#pragma once
// Where a scene object that exists once keeps its instance: a slot of the current App, so a new App
// starts with none and two Apps never see each other's.
//
//   static ConnectionWorker* Instance() { return engine::InstanceSlot<ConnectionWorker>().Get(); }

#include "engine/core/app.h"
#include "engine/core/object.h"

namespace engine {

template <typename T>
Ref<T>& InstanceSlot() {
    struct Slot {
        Ref<T> instance;
    };
    return App::Current().Local<Slot>().instance;
}

}  // namespace engine
