// Bullet's memory: blocks of any size and alignment are whole and aligned, and a freed block is
// taken again instead of the heap.
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int g_heapTakes = 0;

TEST(BulletMemoryTest, BlocksAreWholeAndAlignedAndAFreedOneIsTakenAgain) {
    engine::physics::InstallBulletMemory();
    engine::physics::SetBulletHeapObserver([] { ++g_heapTakes; });
    struct Case {
        std::size_t size;
        int alignment;
    };
    std::vector<void*> blocks;
    for (const Case c :
         {Case{0, 16}, Case{1, 16}, Case{48, 16}, Case{1000, 16}, Case{1024, 16}, Case{5000, 16}, Case{64, 64}, Case{100, 128}}) {
        void* p = btAlignedAlloc(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(c.alignment), 0u) << c.size;
        std::memset(p, 0xab, c.size);  // the whole block is ours (the sanitizers would say otherwise)
        blocks.push_back(p);
    }
    for (void* p : blocks) {
        btAlignedFree(p);
    }
    const int taken = g_heapTakes;
    void* again = btAlignedAlloc(48, 16);
    EXPECT_EQ(again, blocks[2]) << "the freed block of that size";
    EXPECT_EQ(g_heapTakes, taken) << "and nothing from the heap";
    btAlignedFree(again);
    engine::physics::SetBulletHeapObserver(nullptr);
}

}  // namespace
