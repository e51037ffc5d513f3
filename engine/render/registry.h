#pragma once
// The live drawables of one kind, so the renderer never walks the scene tree. Components add
// themselves when enabled and remove themselves when disabled or destroyed. Main thread only.

#include <algorithm>
#include <vector>

namespace engine {

template <typename T>
class Registry {
public:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static void Add(T* item) {
        auto& items = Items();
        if (std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    }
    // Swap-removal: drawing order among these never depends on registration order.
    static void Remove(T* item) {
        auto& items = Items();
        const auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end()) {
            *it = items.back();
            items.pop_back();
        }
    }
};

}  // namespace engine
