#pragma once
// In-place shuffle of any indexable list, drawn from the App's shared generator (so --seed repeats it).

#include "engine/core/random.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace Utils {

struct IListExtensions {
    // Forward Fisher-Yates: for each i but the last, swap with a j drawn from [i, count).
    template <typename List>
    static void Shuffle(List& list) {
        const auto count = static_cast<int>(std::size(list));
        for (int i = 0; i < count - 1; ++i) {
            const int j = engine::Random::RangeInt(i, count);
            using std::swap;
            swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }
};

}  // namespace Utils
