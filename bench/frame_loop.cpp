// links: pt_engine_core
// The frame loop's cost per component update, against the same updates called by hand.
//   build/release/bench/bench_frame_loop
// Reports ns per component update and heap allocations per frame once the scene runs.
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include "bench/support/count_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>



namespace {

constexpr int kNodes = 10'000;

class Spinner final : public engine::Component {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

struct Fixture {
    engine::App app{engine::AppOptions{.headless = true}};
    std::vector<engine::Component*> components;
    Fixture() {
        engine::log::SetConsoleEnabled(false);
        engine::Scene& scene = engine::Scenes::Active();
        for (int i = 0; i < kNodes; ++i) {
            components.push_back(&scene.CreateNode("n").AddComponent<Spinner>());
        }
        app.RunFrames(3);  // past Start and the first lists' growth
    }
};

void BM_FrameLoop(benchmark::State& state) {
    Fixture f;
    const std::size_t before = bench::g_allocations.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        f.app.Frame();
        ++frames;
    }
    const std::size_t allocs = bench::g_allocations.load() - before;
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(frames) * kNodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

// The floor: the same virtual calls on the same objects, no engine in between.
void BM_HandWritten(benchmark::State& state) {
    Fixture f;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (engine::Component* c : f.components) {
            c->Update();
        }
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(frames) * kNodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
