#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine::physics {
namespace {

// Blocks carry a header of kHeader bytes before what Bullet sees: the size class (or kLarge) and,
// for an over-aligned block, where the heap block starts. Classes are kGrain bytes apart up to
// kClasses * kGrain; each keeps at most kKept free blocks, linked through their first bytes.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kKept = 4096;
constexpr std::uint32_t kLarge = 0xffffffffu;

struct Header {
    std::uint32_t sizeClass;
    std::uint32_t unused;
    void* heapBlock;  // the pointer malloc gave
};
static_assert(sizeof(Header) <= kHeader);

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::mutex mutex;
    FreeBlock* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
};

FreeLists& Lists() {
    static FreeLists* lists = new FreeLists;  // never destroyed: Bullet may free after static destruction
    return *lists;
}

std::atomic<void (*)()> g_observer{nullptr};

void* FromHeap(std::size_t bytes) {
    if (void (*observer)() = g_observer.load(std::memory_order_relaxed)) {
        observer();
    }
    return std::malloc(bytes);
}

void* Place(void* heapBlock, std::size_t offset, std::uint32_t sizeClass) {
    auto* user = static_cast<unsigned char*>(heapBlock) + offset;
    auto* header = reinterpret_cast<Header*>(user - kHeader);
    header->sizeClass = sizeClass;
    header->heapBlock = heapBlock;
    return user;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (alignment <= kGrain) {
        const std::size_t sizeClass = size == 0 ? 1 : (size + kGrain - 1) / kGrain;  // room for the free link
        if (sizeClass < kClasses) {
            FreeLists& lists = Lists();
            {
                const std::scoped_lock lock(lists.mutex);
                if (FreeBlock* block = lists.heads[sizeClass]) {
                    lists.heads[sizeClass] = block->next;
                    --lists.counts[sizeClass];
                    return block;
                }
            }
            void* heapBlock = FromHeap(kHeader + sizeClass * kGrain);
            return heapBlock ? Place(heapBlock, kHeader, static_cast<std::uint32_t>(sizeClass)) : nullptr;
        }
    }
    // Large or over-aligned: straight from the heap, aligned by hand after the header.
    const std::size_t align = alignment < kGrain ? kGrain : alignment;
    void* heapBlock = FromHeap(size + kHeader + align);
    if (!heapBlock) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(heapBlock) + kHeader;
    const std::uintptr_t aligned = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    return Place(heapBlock, aligned - reinterpret_cast<std::uintptr_t>(heapBlock), kLarge);
}

void Free(void* user) {
    if (!user) {
        return;
    }
    const auto* header = reinterpret_cast<const Header*>(static_cast<unsigned char*>(user) - kHeader);
    const std::uint32_t sizeClass = header->sizeClass;
    void* heapBlock = header->heapBlock;
    if (sizeClass != kLarge) {
        FreeLists& lists = Lists();
        const std::scoped_lock lock(lists.mutex);
        if (lists.counts[sizeClass] < kKept) {
            auto* block = static_cast<FreeBlock*>(user);
            block->next = lists.heads[sizeClass];
            lists.heads[sizeClass] = block;
            ++lists.counts[sizeClass];
            return;
        }
    }
    std::free(heapBlock);
}

void* AllocateUnaligned(std::size_t size) { return Allocate(size, kGrain); }
void* AllocateAligned(std::size_t size, int alignment) { return Allocate(size, static_cast<std::size_t>(alignment)); }

}  // namespace

void InstallBulletMemory() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(AllocateUnaligned, Free);
        btAlignedAllocSetCustomAligned(AllocateAligned, Free);
        return true;
    }();
    (void)installed;
}

void SetBulletHeapObserver(void (*observer)()) { g_observer.store(observer, std::memory_order_relaxed); }

}  // namespace engine::physics
