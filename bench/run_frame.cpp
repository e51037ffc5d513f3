// links: pt_game
// The Run game's cost per frame while the bot plays: the real game set up as `pockettrio --headless
// --offline --autoplay run` does it (start-up, the main scene, then the Run scene), stepped frame by
// frame here. A frame is the whole headless frame in the Run scene: input, the game's components,
// physics steps, routines, UI layout; nothing is drawn. Measured after the first second of the Run
// scene (60 frames) while the runner lives, so the death and the end-of-game popups are not play;
// allocations counted inside App::Frame only. The player has passed the tutorial unless --tutorial
// is given (the tutorial's hint texts lay out their glyphs the first time they show).
//   build/release/bench/bench_run_frame [--seed N] [--skill X] [--tutorial]
// Prints mean, p50, p99 and max in microseconds of wall time, and heap allocations per frame.
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/scenarios.h"
#include "game/games/run/game_controller.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/tutorial_flag.h"
#include "game/scenes/register_scenes.h"
#include "game/startup/cloud_services.h"

#include "bench/support/count_allocations.h"
#include "bench/support/count_bullet_allocations.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string seed = "7";
    std::string skill = "1";
    bool tutorial = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--tutorial") tutorial = true;
        if (i + 1 < argc && arg == "--seed") seed = argv[++i];
        if (i + 1 < argc && arg == "--skill") skill = argv[++i];
    }
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "pt-bench-run";
    std::filesystem::remove_all(data);
    const std::string dataText = data.string();
    const char* args[] = {"bench_run_frame", "--headless", "--offline", "--seed",           seed.c_str(), "--data-dir",
                          dataText.c_str(),  "--autoplay", "run",       "--autoplay-skill", skill.c_str()};
    constexpr engine::ExtraFlag kFlags[] = {{"--autoplay", "NAME", ""}, {"--autoplay-skill", "X", ""}};
    engine::AppOptions options = engine::ParseArgs(static_cast<int>(std::size(args)), args, kFlags);
    Autoplay::RegisterScenarios();
    auto autoplay = Autoplay::TakeOptions(options.rest);
    engine::log::SetConsoleEnabled(false);
    engine::App app(std::move(options));
    engine::InstallSubsystems(app);
    CloudServices::Install(app);
    scenes::RegisterScenes();
    app.LoadFirstScene();
    if (!tutorial) {
        Games::Run::TutorialFlag::SetTutorialPassed(true);
    }
    Autoplay::Start(app, std::move(*autoplay));

    std::vector<double> micros;
    std::vector<std::size_t> allocs;  // operator new and Bullet's heap blocks, each frame
    std::vector<std::size_t> bulletAllocs;
    micros.reserve(1 << 20);
    allocs.reserve(1 << 20);
    bulletAllocs.reserve(1 << 20);
    int runFrames = 0;
    while (!app.QuitRequested()) {
        engine::Node* logic = engine::Scenes::Active().Name() == "Run" ? engine::Scenes::FindNode("RunGame") : nullptr;
        auto* game = logic ? logic->GetComponent<Games::Run::GameController>() : nullptr;
        engine::Node* runner = game ? engine::Scenes::FindNode("Runner") : nullptr;
        auto* player = runner ? runner->GetComponent<Games::Run::PlayerEntity>() : nullptr;
        const bool measured = game && ++runFrames > 60 && !game->ResultsShown() && player && !player->IsDead();
        const std::size_t before = bench::g_allocations.load();
        const std::size_t bulletBefore = bench::g_bulletAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        app.Frame();
        const auto end = std::chrono::steady_clock::now();
        if (measured) {
            const std::size_t bullet = bench::g_bulletAllocations.load() - bulletBefore;
            allocs.push_back(bench::g_allocations.load() - before + bullet);
            bulletAllocs.push_back(bullet);
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::filesystem::remove_all(data);
    if (micros.empty()) {
        fmt::print(stderr, "bench_run_frame: no Run frames were measured\n");
        return 1;
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))]; };
    const double mean = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
    fmt::print("Run frames measured: {} (seed {}, skill {}, {})\n", micros.size(), seed, skill,
               tutorial ? "with the tutorial" : "tutorial passed");
    fmt::print("whole headless frame, wall time: mean {:.1f} us, p50 {:.1f} us, p99 {:.1f} us, max {:.1f} us\n", mean, at(0.5),
               at(0.99), sorted.back());
    // What is left is first uses (a glyph drawn for the first time at a size): the second half of
    // play shows whether anything keeps allocating.
    const auto perFrame = [&](std::size_t from) {
        const std::size_t n = allocs.size() - from;
        const std::size_t sum = std::accumulate(allocs.begin() + static_cast<std::ptrdiff_t>(from), allocs.end(), std::size_t{0});
        const auto frames = static_cast<std::size_t>(
            std::count_if(allocs.begin() + static_cast<std::ptrdiff_t>(from), allocs.end(), [](std::size_t a) { return a > 0; }));
        const std::size_t bullet =
            std::accumulate(bulletAllocs.begin() + static_cast<std::ptrdiff_t>(from), bulletAllocs.end(), std::size_t{0});
        return fmt::format("{:.3f} per frame ({} in {} frames, {} of them Bullet's; {} frames allocate)",
                           static_cast<double>(sum) / static_cast<double>(n), sum, n, bullet, frames);
    };
    fmt::print("heap allocations after the first second: {}\n", perFrame(0));
    fmt::print("heap allocations, second half of play: {}\n", perFrame(allocs.size() / 2));
    return 0;
}
