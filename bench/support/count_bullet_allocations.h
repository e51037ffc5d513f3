#pragma once
// Counts the heap blocks Bullet takes (through the engine's free lists for it, not operator new) in
// a counter of their own, bench::g_bulletAllocations, so that a figure can say which is which.
// Include it in the same .cpp as count_allocations.h.

#include "bench/support/count_allocations.h"
#include "engine/physics/bullet_memory.h"

namespace bench {

inline std::atomic<std::size_t> g_bulletAllocations{0};

inline const bool g_countBullet = [] {
    engine::physics::SetBulletHeapObserver([] {
        if (std::this_thread::get_id() == g_mainThread) {
            g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
        }
    });
    return true;
}();

}  // namespace bench
