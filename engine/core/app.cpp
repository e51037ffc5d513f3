#include "engine/core/app.h"
#include "engine/core/worker_pool.h"

#include "engine/core/app_internal.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace engine {
namespace {

App* g_current = nullptr;
std::atomic<std::size_t> g_typeSlots{0};

constexpr double kHeadlessFrame = 1.0 / 60.0;
// More fixed steps than this in one frame means the machine cannot keep up: drop the backlog
// rather than spiral (a stall is also capped by Time::kMaxDeltaTime).
constexpr int kMaxFixedStepsPerFrame = 17;

void SubsystemFailure(std::string_view phase, const std::exception& e) {
    log::Error("[Engine] Subsystem failed in {}: {}", phase, e.what());
}

template <typename F>
void ForEachSubsystem(std::vector<std::unique_ptr<Subsystem>>& subsystems, std::string_view phase, F&& f) {
    for (std::size_t i = 0; i < subsystems.size(); ++i) {
        try {
            f(*subsystems[i]);
        } catch (const std::exception& e) {
            SubsystemFailure(phase, e);
        }
    }
}

}  // namespace

std::size_t detail::NewTypeSlot() { return g_typeSlots.fetch_add(1); }

bool detail::RunWorkInline() {
    return g_current != nullptr && g_current->Options().inlineWork && MainThread::IsMainThread();
}

App::App(AppOptions options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
    if (g_current) {
        throw std::logic_error("Only one App may exist at a time: destroy the previous one first");
    }
    g_current = this;
    _impl->active = std::make_unique<Scene>("Untitled", -1);
    _impl->kept = std::make_unique<Scene>("KeptAcrossLoads", -1);
    // Room for more than a game has going at once, so that a new peak during play (more components
    // starting, routines running or nodes going in one frame than before) allocates nothing.
    _impl->lists.Reserve(1024);
    _impl->routines.Reserve(64);
    _impl->pendingAwake.reserve(256);
    _impl->pendingDestroy.reserve(256);
    _impl->pendingComponentDestroy.reserve(256);
    _impl->destroyingNodes.reserve(256);
    _impl->destroyingComponents.reserve(256);
    MainThread::BindToCurrentThread();
    MainThread::Reset();
    if (_options.seed) {
        Random::Seed(*_options.seed);
    }
}

App::~App() {
    ForEachSubsystem(_subsystems, "Shutdown", [&](Subsystem& s) { s.Shutdown(*this); });
    _impl->routines.DestroyAll();
    for (Scene* scene : {_impl->active.get(), _impl->kept.get()}) {
        while (!scene->_roots.empty()) {
            std::unique_ptr<Node> root = std::move(scene->_roots.back());
            scene->_roots.pop_back();
            Lifecycle::DestroyNow(std::move(root));
        }
    }
    _impl->routines.DestroyAll();
    ForEachSubsystem(_subsystems, "Shutdown", [&](Subsystem& s) { s.Shutdown(*this); });
    _subsystems.clear();
    _subsystemBySlot.clear();
    // Newest first: a store made later may lean on one made before it.
    for (auto it = _localOrder.rbegin(); it != _localOrder.rend(); ++it) {
        _locals[*it].reset();
    }
    MainThread::Reset();
    g_current = nullptr;
}

App& App::Current() {
    if (!g_current) {
        throw std::logic_error("No App exists: create an engine::App before using nodes, scenes or time");
    }
    return *g_current;
}

App* App::TryCurrent() { return g_current; }

void App::Frame() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point frameStart = Clock::now();

    TimeState& t = _impl->time;
    double realDt = kHeadlessFrame;
    if (!_options.headless && !_options.virtualClock && _impl->lastFrameStart) {
        realDt = std::min(std::chrono::duration<double>(frameStart - *_impl->lastFrameStart).count(), Time::kMaxDeltaTime);
    }
    _impl->lastFrameStart = frameStart;
    // Counted at the start, so work queued between frames (or before the first) is due in the next.
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(realDt);
    t.realTime += realDt;
    const double dt = realDt * t.timeScale;
    t.deltaTime = static_cast<float>(dt);
    t.gameTime += dt;

    // Headless frames take no real time, so a file load on a worker would land hundreds of frames
    // later, and at a different frame each run. Give running jobs up to one frame of real time: a
    // seeded run then sees its loads land where a real 60 fps frame would.
    if (_options.headless || _options.virtualClock) {
        WorkerPool::Shared().WaitIdleFor(std::chrono::microseconds(16667));
    }

    // 1. Input and window events, so this frame's logic sees this frame's taps.
    ForEachSubsystem(_subsystems, "PollEvents", [&](Subsystem& s) { s.PollEvents(*this); });

    // 2. Fixed steps: components first, then physics, so triggers see the poses they set.
    Lifecycle::RunStarts(*_impl);
    t.fixedAccumulator += dt;
    int steps = 0;
    while (t.fixedAccumulator + 1e-9 >= Time::kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        t.fixedAccumulator -= Time::kFixedDeltaTime;
        ++steps;
        ++t.fixedStepCount;
        t.inFixedStep = true;
        _impl->lists.ForEach(ComponentLists::kFixed,
                             [](Component& c) { GuardedCall(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
        ForEachSubsystem(_subsystems, "FixedStep",
                         [&](Subsystem& s) { s.FixedStep(*this, static_cast<float>(Time::kFixedDeltaTime)); });
        _impl->routines.Resume(RoutineScheduler::Phase::Fixed, t);
        t.inFixedStep = false;
    }
    if (steps == kMaxFixedStepsPerFrame) {
        t.fixedAccumulator = 0;
    }

    // 3. Updates, then the work that waited on this frame: task continuations, then routines (so a
    // routine awaiting a task sees it done in the frame it completed).
    Lifecycle::RunStarts(*_impl);
    _impl->lists.ForEach(ComponentLists::kUpdate, [](Component& c) { GuardedCall(c, "Update", [&] { c.Update(); }); });
    MainThread::RunPending(t.realTime);
    _impl->routines.Resume(RoutineScheduler::Phase::Frame, t);

    // 4. Late updates: cameras follow what moved.
    _impl->lists.ForEach(ComponentLists::kLate, [](Component& c) { GuardedCall(c, "LateUpdate", [&] { c.LateUpdate(); }); });
    ForEachSubsystem(_subsystems, "PreRender", [&](Subsystem& s) { s.PreRender(*this); });

    // 5. Rendering.
    ForEachSubsystem(_subsystems, "Render", [&](Subsystem& s) { s.Render(*this); });

    // 6. Routines waiting for the end of the frame see it drawn.
    _impl->routines.Resume(RoutineScheduler::Phase::End, t);

    // 7. Deletion last: anything this frame did may still have expected the objects to be there.
    Lifecycle::FlushDestroys(*_impl);
    ProcessPendingLoad();
    RaiseAfterFrame();

    if (!_options.headless && t.targetFrameRate > 0) {
        const auto budget = std::chrono::duration<double>(1.0 / t.targetFrameRate);
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(budget));
    }
}

void App::RaiseAfterFrame() {
    try {
        _onAfterFrame.Raise();
    } catch (const std::exception& e) {
        log::Error("[Engine] An after-frame handler failed: {}", e.what());
    }
}

void App::ProcessPendingLoad() {
    if (!_impl->pendingLoad) {
        return;
    }
    const SceneEntry entry = _impl->registry.at(*_impl->pendingLoad);
    _impl->pendingLoad.reset();

    Scene& old = *_impl->active;
    while (!old._roots.empty()) {
        std::unique_ptr<Node> root = std::move(old._roots.back());
        old._roots.pop_back();
        Lifecycle::DestroyNow(std::move(root));
    }
    _impl->active = std::make_unique<Scene>(entry.name, entry.buildIndex);
    {
        const BuildScope scope;
        try {
            entry.build(*_impl->active);
        } catch (const std::exception& e) {
            log::Error("[Engine] Building scene '{}' failed: {}", entry.name, e.what());
        }
    }
    try {
        _impl->sceneLoaded.Raise(entry.name, entry.buildIndex);
    } catch (const std::exception& e) {
        log::Error("[Engine] A scene-loaded handler failed: {}", e.what());
    }
    // Objects that found a twin on waking (single instances) go before the first frame.
    Lifecycle::FlushDestroys(*_impl);
}

int App::Run() {
    while (!_quit) {
        Frame();
        if (_options.frames != 0 && _impl->time.frameCount >= _options.frames) {
            break;
        }
    }
    try {
        _onQuit.Raise();
    } catch (const std::exception& e) {
        log::Error("[Engine] A quit handler failed: {}", e.what());
    }
    RaiseAfterFrame();
    return _exitCode;
}

void App::RunFrames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        Frame();
    }
}

bool App::RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames) {
    for (std::uint64_t i = 0; i < maxFrames; ++i) {
        Frame();
        if (done()) {
            return true;
        }
    }
    return false;
}

void App::Quit(int exitCode) {
    _quit = true;
    _exitCode = exitCode;
}

void App::LoadFirstScene() {
    if (!_options.scene.empty()) {
        Scenes::Load(_options.scene);
    } else {
        for (const SceneEntry& e : _impl->registry) {
            if (e.buildIndex == 0) {
                Scenes::Load(0);
                break;
            }
        }
    }
    ProcessPendingLoad();
}

void App::SetApplicationPaused(bool paused) {
    if (_paused == paused) {
        return;
    }
    _paused = paused;
    for (Scene* scene : {_impl->active.get(), _impl->kept.get()}) {
        for (std::size_t r = 0; r < scene->RootCount(); ++r) {
            scene->Root(r).ForEachInTree([paused](Node& n) {
                for (std::size_t i = 0; i < n.ComponentCount(); ++i) {
                    Component& c = n.ComponentAt(i);
                    if (c.IsActiveAndEnabled()) {
                        GuardedCall(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
                    }
                }
            });
        }
    }
    try {
        _onPause.Raise(paused);
    } catch (const std::exception& e) {
        log::Error("[Engine] A pause handler failed: {}", e.what());
    }
}

}  // namespace engine
