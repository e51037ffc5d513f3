#pragma once
// Counts heap allocations made through the global operator new on the main thread, for benchmarks
// that report allocations per frame or per step: a worker's (the analytics writer's, say) are not
// the frame's, though they may fall between two reads. It replaces the global allocation functions,
// so include it in exactly one .cpp of a benchmark binary.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

namespace bench {
inline std::atomic<std::size_t> g_allocations{0};
// The thread that runs the static initialisers: main.
inline const std::thread::id g_mainThread = std::this_thread::get_id();
inline void CountAllocation() {
    if (std::this_thread::get_id() == g_mainThread) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace bench

// The pair must match for g++, which otherwise warns about the sized delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::CountAllocation();
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
