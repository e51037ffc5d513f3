// links: pt_engine_render pt_engine_ui
// What drawing costs our own code: gathering 2,000 primitives into batches (FrameBuilder::Build)
// and filling the UI's draw list from 300 elements, apart from the GL driver; the UI system's whole
// frame (input phase and pre-render) over those 300 elements; then whole GL frames
// of both on the offscreen driver, driver included, with their draw calls.
//   SDL_VIDEODRIVER=offscreen build/release/bench/bench_render_frame
// Counters: ns per drawable or element, heap allocations per frame once warm, draw calls.
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include "bench/support/count_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>



namespace {

constexpr int kMeshes = 2000;
constexpr int kUiElements = 300;

// 2,000 primitives of every kind in a 50 x 40 field, one in twenty see-through, and a camera.
void BuildWorld(engine::Scene& scene) {
    engine::Random::Seed(7);
    engine::Node& camera = scene.CreateNode("camera");
    camera.SetLocalPosition({0.0f, 20.0f, -30.0f});
    camera.SetLocalEulerAngles({30.0f, 0.0f, 0.0f});
    camera.AddComponent<engine::Camera>();
    for (int i = 0; i < kMeshes; ++i) {
        engine::Node& node = scene.CreateNode("mesh");
        node.SetLocalPosition({static_cast<float>(i % 50) - 25.0f, 0.5f, static_cast<float>(i / 50)});
        node.SetLocalScale(glm::vec3(0.8f));
        const auto primitive = static_cast<engine::Primitive>(i % 7);
        const float alpha = i % 20 == 0 ? 0.5f : 1.0f;
        node.AddComponent<engine::MeshRenderer>(
            primitive, engine::Material{.color = {engine::Random::RangeFloat(0.3f, 1.0f), engine::Random::RangeFloat(0.3f, 1.0f),
                                                  engine::Random::RangeFloat(0.3f, 1.0f), alpha}});
    }
}

// A canvas of 300 elements: rows of a rounded image with a label on it.
void BuildUi(engine::Scene& scene) {
    engine::Node& canvas = scene.CreateNode("canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < kUiElements / 2; ++i) {
        engine::Node& row = canvas.AddChild("row");
        row.AddComponent<engine::UiRect>().Place({0.0f, 1.0f}, {500.0f, 60.0f},
                                                 {20.0f + static_cast<float>(i % 2) * 540.0f, -20.0f - 24.0f * static_cast<float>(i / 2)});
        auto& image = row.AddComponent<engine::Image>();
        image.SetSprite(engine::FontAtlas::Get().RoundedSprite());
        image.SetColour({0.9f, 0.8f, 1.0f, 0.9f});
        engine::Node& text = row.AddChild("label");
        text.AddComponent<engine::UiRect>().Stretch();
        text.AddComponent<engine::Label>().SetText("Fila " + std::to_string(i) + " · canción");
    }
}

void BM_FrameBuilder2000Meshes(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    engine::App app{engine::AppOptions{.headless = true}};
    BuildWorld(engine::Scenes::Active());
    engine::FrameBuilder builder;
    engine::RenderFrame frame;
    builder.Build(frame, {540, 960});  // warm: scratch space and the frame grow once
    const std::size_t before = bench::g_allocations.load();
    for (auto _ : state) {
        builder.Build(frame, {540, 960});
        benchmark::DoNotOptimize(frame.instances.data());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(bench::g_allocations.load() - before) / frames;
    state.counters["batches"] = static_cast<double>(frame.batches.size());
    state.counters["ns/mesh"] = benchmark::Counter(frames * kMeshes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameBuilder2000Meshes)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList300Elements(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    engine::App app{engine::AppOptions{.headless = true}};
    auto& ui = app.AddSubsystem(std::make_unique<engine::UiSystem>());
    BuildUi(engine::Scenes::Active());
    engine::DrawList list;
    ui.Draw(list);  // warm: labels lay out once, glyphs enter the atlas
    list.Clear();
    ui.Draw(list);
    const std::size_t before = bench::g_allocations.load();
    for (auto _ : state) {
        list.Clear();
        ui.Draw(list);
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(bench::g_allocations.load() - before) / frames;
    state.counters["draw calls"] = static_cast<double>(list.Commands().size());
    state.counters["quads"] = static_cast<double>(list.QuadCount());
    state.counters["ns/element"] =
        benchmark::Counter(frames * kUiElements, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiDrawList300Elements)->Unit(benchmark::kMicrosecond);

// What the UI system costs a frame as the App runs it (input phase, then layout and drawing before
// the render), with no pointer events: layout passes and the draw list, no GL.
void BM_UiSystemFrame300Elements(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    engine::App app{engine::AppOptions{.headless = true}};
    app.AddSubsystem(std::make_unique<engine::InputSystem>(false));
    auto& ui = app.AddSubsystem(std::make_unique<engine::UiSystem>());
    app.AddSubsystem(std::make_unique<engine::NullRenderer>());
    BuildUi(engine::Scenes::Active());
    for (int i = 0; i < 3; ++i) {
        ui.PollEvents(app);
        ui.PreRender(app);
    }
    const std::size_t before = bench::g_allocations.load();
    for (auto _ : state) {
        ui.PollEvents(app);
        ui.PreRender(app);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(bench::g_allocations.load() - before) / frames;
    state.counters["ns/element"] =
        benchmark::Counter(frames * kUiElements, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiSystemFrame300Elements)->Unit(benchmark::kMicrosecond);

// The whole frame through GL: our code plus the driver (llvmpipe renders on the CPU, so this is
// far slower than on a phone's GPU); the draw calls are what matter here.
void BM_GlFrame2000MeshesAnd300Elements(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    engine::App app{engine::AppOptions{}};
    engine::GlRenderer* renderer = nullptr;
    try {
        renderer = &app.AddSubsystem(std::make_unique<engine::GlRenderer>(engine::GlRendererSettings{.vsync = false}));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto& ui = app.AddSubsystem(std::make_unique<engine::UiSystem>());
    BuildWorld(engine::Scenes::Active());
    BuildUi(engine::Scenes::Active());
    for (int i = 0; i < 3; ++i) {
        ui.PreRender(app);
        renderer->Render(app);
    }
    const std::size_t before = bench::g_allocations.load();
    for (auto _ : state) {
        ui.PreRender(app);
        renderer->Render(app);
    }
    const engine::FrameStats& stats = renderer->LastFrameStats();
    state.counters["allocs/frame"] = static_cast<double>(bench::g_allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["draw calls"] = static_cast<double>(stats.drawCalls);
    state.counters["mesh batches"] = static_cast<double>(stats.meshBatches);
    state.counters["ui draws"] = static_cast<double>(stats.uiCommands);
}
BENCHMARK(BM_GlFrame2000MeshesAnd300Elements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
