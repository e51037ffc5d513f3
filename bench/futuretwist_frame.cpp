// links: pt_game
// FutureTwist per frame, headless: the whole frame of the real scene (game logic, the engine's
// updates, routines and physics step; nothing is drawn) while a player twists ahead of walls as the
// bot does. The run starts from the main menu of a fresh offline game with the tutorial passed.
//   build/release/bench/bench_futuretwist_frame
// Reports mean and p99 frame time in microseconds and heap allocations per frame after the run's
// first second (allocs_per_frame: operator new and Bullet's heap blocks; bullet_allocs_per_frame the latter).
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/storage/prefs.h"
#include "game/autoplay/futuretwist_bot.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/scenes/register_scenes.h"
#include "game/startup/cloud_services.h"

#include "bench/support/count_allocations.h"
#include "bench/support/count_bullet_allocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Game {
    fs::path data = fs::temp_directory_path() / ("pt_bench_twist_" + std::to_string(::getpid()));
    engine::App app{engine::AppOptions{.headless = true, .seed = 7, .dataDir = data, .offline = true}};

    Game() {
        engine::log::SetConsoleEnabled(false);
        engine::InstallSubsystems(app);
        CloudServices::Install(app);
        scenes::RegisterScenes();
        app.LoadFirstScene();
        engine::Prefs::SetInt(FutureTwist::Constants::TUTORIAL_PASSED, 1);
        if (!app.RunUntil([] { return engine::Scenes::Active().Name() == "MainScene"; }, 60 * 30)) {
            throw std::runtime_error("no main scene");
        }
        StartRun();
    }
    ~Game() { fs::remove_all(data); }

    // Loads the scene and runs it until the run is on, unmeasured.
    void StartRun() {
        engine::Scenes::Load("FutureTwist");
        if (!app.RunUntil(
                [] {
                    auto* hub = FutureTwist::LevelManager::InstanceIfAny();
                    return hub != nullptr && hub->GameStarted();
                },
                60 * 5)) {
            throw std::runtime_error("the run did not start");
        }
        app.RunFrames(60);  // the run's first second
    }

    // One frame with the player's decision before it. A runner caught anyway starts a new run
    // (unmeasured), so every measured frame is a frame of play.
    void Frame() {
        FutureTwist::LevelManager& hub = *FutureTwist::LevelManager::InstanceIfAny();
        if (FutureTwist::ShouldTwist(hub)) {
            hub.RotateAllPlatforms();
        }
        app.Frame();
    }
    bool Down() const { return FutureTwist::LevelManager::InstanceIfAny()->player->IsDead(); }
    int runs = 1;
};

void BM_FutureTwistFrame(benchmark::State& state) {
    Game game;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::int64_t frames = 0;
    std::size_t excluded = 0;  // allocations of the unmeasured restarts
    const auto heap = [] { return bench::g_allocations.load() + bench::g_bulletAllocations.load(); };
    const std::size_t before = heap();
    const std::size_t bulletBefore = bench::g_bulletAllocations.load();
    std::size_t bulletExcluded = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        game.Frame();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        ++frames;
        if (game.Down()) {
            state.PauseTiming();
            const std::size_t held = heap();
            const std::size_t bulletHeld = bench::g_bulletAllocations.load();
            game.StartRun();
            ++game.runs;
            excluded += heap() - held;
            bulletExcluded += bench::g_bulletAllocations.load() - bulletHeld;
            state.ResumeTiming();
        }
        if (micros.size() == micros.capacity()) {
            state.SkipWithError("ran past the sample buffer");
            break;
        }
    }
    const std::size_t allocs = heap() - before - excluded;
    const std::size_t bulletAllocs = bench::g_bulletAllocations.load() - bulletBefore - bulletExcluded;
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (const double m : micros) {
        sum += m;
    }
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    state.counters["p99_us"] = micros[static_cast<std::size_t>(static_cast<double>(micros.size() - 1) * 0.99)];
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletAllocs) / static_cast<double>(frames);
    state.counters["runs"] = game.runs;
}
BENCHMARK(BM_FutureTwistFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
