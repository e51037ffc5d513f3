#pragma once
// The current App's live drawables of one kind, so the renderer never walks the scene tree.
// Components add themselves when enabled and remove themselves when disabled or destroyed.
// Main thread only.

#include "engine/core/app.h"

#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class Registry {
public:
    static std::vector<T*>& Items() { return App::Current().Local<List>().items; }
    static void Add(T* item) {
        auto& items = Items();
        if (std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    }
    // Swap-removal: drawing order among these never depends on registration order.
    // Without an App (a component outliving it) there is nothing to leave.
    static void Remove(T* item) {
        App* app = App::TryCurrent();
        List* list = app ? app->FindLocal<List>() : nullptr;
        if (!list) {
            return;
        }
        auto& items = list->items;
        const auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end()) {
            *it = items.back();
            items.pop_back();
        }
    }

private:
    struct List {
        std::vector<T*> items;
    };
};

}  // namespace engine
