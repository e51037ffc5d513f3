#pragma once
// Bullet's own memory. Bullet allocates a block for each broadphase proxy and tree node, so every
// object entering or leaving its world (a pool's, going in and out of use) would reach the heap;
// here its blocks come back to free lists by size instead, and a warm world allocates nothing.
// Internal to engine/physics.

namespace engine::physics {

// Routes Bullet's allocations through the free lists. Called by PhysicsWorld before its first
// Bullet object exists; idempotent. Anything Bullet allocated before stays with the heap it came
// from, which is why nothing else may install Bullet allocation functions.
void InstallBulletMemory();

// Benchmarks count heap allocations: `observer` is called (on the allocating thread) for each
// block that Bullet's allocations take from the heap rather than from a free list. Null stops it.
void SetBulletHeapObserver(void (*observer)());

}  // namespace engine::physics
