// links: pt_engine_core pt_engine_physics
// One fixed physics step of a busy scene: 500 dynamic bodies falling into a pile on a floor, 200
// trigger volumes among them with a listener each, and 20 kinematic sweepers moving every step.
//   build/release/bench/bench_physics_step
// Time is per step; counters give trigger contacts per step and heap allocations per step once warm (both the
// C++ heap and Bullet's own allocator are counted).
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include "bench/support/count_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Bullet's heap blocks (taken through the engine's free lists) count with operator new's.
const bool kCountBullet = [] {
    engine::physics::SetBulletHeapObserver([] { bench::g_allocations.fetch_add(1, std::memory_order_relaxed); });
    return true;
}();
}  // namespace


namespace {

class Listener final : public engine::Component {
public:
    int heard = 0;
    void OnTriggerEnter(engine::Collider&) override { ++heard; }
    void OnTriggerStay(engine::Collider&) override { ++heard; }
    void OnTriggerExit(engine::Collider&) override { ++heard; }
};

class Sweeper final : public engine::Component {
public:
    float phase = 0;
    void FixedUpdate() override {
        phase += 0.05f;
        engine::Node& n = GetNode();
        const glm::vec3 p = n.LocalPosition();
        n.SetLocalPosition({8.0f * std::sin(phase), p.y, p.z});
    }
};

struct Fixture {
    engine::App app{engine::AppOptions{.headless = true}};
    engine::PhysicsWorld& world = app.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
    std::vector<Sweeper*> sweepers;

    Fixture() {
        engine::log::SetConsoleEnabled(false);
        engine::Scene& scene = engine::Scenes::Active();
        engine::Node& floor = scene.CreateNode("Floor");
        floor.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {60, 1, 60}});
        for (int i = 0; i < 500; ++i) {
            engine::Node& n = scene.CreateNode("Body");
            n.SetLocalPosition({static_cast<float>(i % 10) * 1.6f - 8, 2.0f + static_cast<float>(i / 100) * 1.5f,
                                static_cast<float>((i / 10) % 10) * 1.6f - 8});
            n.AddComponent<engine::RigidBody>();
            if (i % 2 == 0) {
                n.AddComponent<engine::Collider>(engine::BoxColliderDef{});
            } else {
                n.AddComponent<engine::Collider>(engine::SphereColliderDef{});
            }
        }
        for (int i = 0; i < 200; ++i) {
            engine::Node& n = scene.CreateNode("Volume");
            n.SetLocalPosition({static_cast<float>(i % 20) * 1.0f - 10, 1.0f, static_cast<float>(i / 20) * 2.0f - 10});
            n.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {0.8f, 1.5f, 0.8f}, .trigger = true});
            n.AddComponent<Listener>();
        }
        for (int i = 0; i < 20; ++i) {
            engine::Node& n = scene.CreateNode("Sweeper");
            n.SetLocalPosition({0, 1.0f, static_cast<float>(i) - 10});
            n.AddComponent<engine::RigidBody>(engine::RigidBodyDef{.kinematic = true});
            n.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.4f, .trigger = true});
            sweepers.push_back(&n.AddComponent<Sweeper>());
        }
        app.RunFrames(120);  // two seconds: the pile settles and every list has grown
    }

    void Step() {
        for (Sweeper* s : sweepers) s->FixedUpdate();
        world.FixedStep(app, 0.02f);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 400; ++i) f.Step();  // warm: the pile comes to rest
    const std::size_t before = bench::g_allocations.load();
    std::int64_t steps = 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        f.Step();
        contacts += f.world.TriggerContactCount();
        ++steps;
    }
    const std::size_t allocs = bench::g_allocations.load() - before;
    state.counters["contacts_per_step"] = static_cast<double>(contacts) / static_cast<double>(steps);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
    state.counters["objects"] = static_cast<double>(f.world.ObjectCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
