// links: pt_game
// StackJump per frame during play: the real game headless (virtual 1/60 s clock, no drawing) with
// the autoplay bot playing from "MainScene" to the payout. Frames are timed one by one (wall time of
// App::Frame, so it is the whole frame: the game's logic, physics, UI layout and the bot) after the
// first second in the scene (60 frames) until the first death; allocations are counted over the
// same frames. The player has passed the tutorial unless --tutorial is given.
//   build/release/bench/bench_stackjump [--seed N] [--tutorial]
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/storage/prefs.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/scenarios.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/tutorial.h"
#include "game/scenes/register_scenes.h"
#include "game/startup/cloud_services.h"

#include "bench/support/count_allocations.h"
#include "bench/support/count_bullet_allocations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

bool InStackJump() { return !engine::Scenes::IsLoadPending() && engine::Scenes::Active().Name() == "StackJump"; }

int Blocks() {
    engine::Node* node = engine::Scenes::FindNode("Blocks");
    auto* spawner = node != nullptr ? node->GetComponent<StackJump::BlockSpawner>() : nullptr;
    return spawner != nullptr ? spawner->SpawnBlockIndex() : 0;
}

bool PlayerAlive() {
    engine::Node* node = engine::Scenes::FindNode("Player");
    auto* player = node != nullptr ? node->GetComponent<StackJump::PlayerController>() : nullptr;
    return player != nullptr && !player->IsDead();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 3;
    bool tutorial = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--tutorial") tutorial = true;
        if (i + 1 < argc && std::string(argv[i]) == "--seed") seed = std::stoull(argv[i + 1]);
    }
    std::random_device device;
    const auto data = std::filesystem::temp_directory_path() / ("pt_bench_stackjump" + std::to_string(device()));
    engine::log::SetConsoleEnabled(false);
    Autoplay::RegisterScenarios();
    std::vector<std::string> rest{"--autoplay", "stackjump"};
    auto options = Autoplay::TakeOptions(rest);
    engine::App app(engine::AppOptions{.headless = true, .seed = seed, .dataDir = data, .offline = true});
    engine::InstallSubsystems(app);
    CloudServices::Install(app);
    scenes::RegisterScenes();
    app.LoadFirstScene();
    if (!tutorial) {
        engine::Prefs::SetInt(StackJump::Tutorial::kPassedKey, 1);
    }
    Autoplay::Start(app, std::move(*options));

    if (!app.RunUntil(InStackJump, 60 * 60)) {
        std::fprintf(stderr, "bench_stackjump: the bot never reached StackJump\n");
        return 1;
    }
    app.RunFrames(60);  // past the first block, the first pickups and the lists' growth
    std::vector<double> micros;
    micros.reserve(60 * 120);
    std::size_t allocations = 0;  // operator new and Bullet's heap blocks
    std::size_t bulletAllocations = 0;
    std::size_t framesWithAllocations = 0;
    std::size_t spawnFrames = 0;
    std::size_t spawnAllocations = 0;
    while (InStackJump() && PlayerAlive() && !app.QuitRequested() && micros.size() < micros.capacity()) {
        const int blocksBefore = Blocks();
        const std::size_t before = bench::g_allocations.load() + bench::g_bulletAllocations.load();
        const std::size_t bulletBefore = bench::g_bulletAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        app.Frame();
        const auto end = std::chrono::steady_clock::now();
        const std::size_t made = bench::g_allocations.load() + bench::g_bulletAllocations.load() - before;
        bulletAllocations += bench::g_bulletAllocations.load() - bulletBefore;
        allocations += made;
        framesWithAllocations += made > 0 ? 1 : 0;
        if (Blocks() != blocksBefore) {
            ++spawnFrames;
            spawnAllocations += made;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    app.Run();  // the bot finishes the game
    std::filesystem::remove_all(data);
    if (micros.empty()) {
        std::fprintf(stderr, "bench_stackjump: no frames of play were measured\n");
        return 1;
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (const double m : micros) sum += m;
    const auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
    };
    std::printf("StackJump play, headless frame (whole App::Frame, bot playing), %zu frames, seed %llu, %s:\n", micros.size(),
                static_cast<unsigned long long>(seed), tutorial ? "with the tutorial" : "tutorial passed");
    std::printf("  mean %.1f us  p50 %.1f us  p99 %.1f us  max %.1f us\n", sum / static_cast<double>(micros.size()), at(0.5),
                at(0.99), sorted.back());
    std::printf(
        "  heap allocations after the first second: %.3f per frame on average (%zu, %zu of them Bullet's), %zu of %zu "
        "frames allocate at all\n",
        static_cast<double>(allocations) / static_cast<double>(micros.size()), allocations, bulletAllocations,
        framesWithAllocations, micros.size());
    std::printf("  of which %zu on the %zu frames that make a block, %zu on the other %zu\n", spawnAllocations, spawnFrames,
                allocations - spawnAllocations, micros.size() - spawnFrames);
    return 0;
}
