#pragma once
// The App owns the frame loop, the scenes, the time and the subsystems. One App is current per
// process at a time (tests make one per test). `Frame()` runs one frame; `Run()` runs until Quit()
// or until the frame count of --frames is reached.
//
// One frame, in this order (Frame() is the only place the order lives):
//   1. input and window events (subsystems)
//   2. fixed steps: FixedUpdate, physics and triggers, routines waiting for the fixed step
//   3. Start for new components, Update, task continuations, routines waiting for the frame,
//      seconds or a condition
//   4. LateUpdate
//   5. rendering (subsystems)
//   6. routines waiting for the end of the frame
//   7. deferred destroys, then a pending scene load, then the preference store is saved

#include "engine/core/args.h"
#include "engine/core/event.h"
#include "engine/core/subsystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
// A small dense number per type, handed out on first use: indexes the App's per-type tables. The
// numbering is process-wide; what it indexes is not.
std::size_t NewTypeSlot();
template <typename T>
std::size_t TypeSlot() {
    static const std::size_t slot = NewTypeSlot();
    return slot;
}
}  // namespace detail

class Component;
class Scene;
class Node;

struct AppOptions {
    bool headless = false;             // no window, no audio device, virtual clock
    std::uint64_t frames = 0;          // stop after this many frames; 0 runs until Quit()
    std::optional<std::uint64_t> seed; // the shared random generator's seed
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    std::optional<std::filesystem::path> screenshot;  // written after the last frame of --frames
    std::string scene;                 // --scene NAME: the first scene instead of build index 0
    bool offline = false;
    std::vector<std::string> settings; // --set key=value
    std::vector<std::string> rest;     // the program's own flags and their values (see args.h)
    bool help = false;                 // --help: the program prints its usage and exits
    bool version = false;              // --version
    // Off-thread work (RunOnWorker, network requests) runs at once on the main thread that asks
    // for it: a headless run then sees every load land in the same frame whatever the machine's
    // load, so one seed plays one game. The game sets it when headless.
    bool inlineWork = false;
    // Windowed frames advance the clocks by exactly 1/60 s, like headless ones (recording and
    // playing back a replay); the window still paces them to the target frame rate.
    bool virtualClock = false;
    // When set, WallClock::Now() is this instant (Unix milliseconds) plus the virtual real time,
    // so saved time stamps repeat from run to run.
    std::optional<std::int64_t> wallClockStartMs;
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& Current();
    static App* TryCurrent();

    const AppOptions& Options() const { return _options; }

    // One frame. Headless: exactly 1/60 s of real time; otherwise measured.
    void Frame();
    // Frames until Quit() or --frames; returns the exit code.
    int Run();
    void RunFrames(std::uint64_t count);
    // Runs frames until `done` holds (checked after each frame); false if `maxFrames` ran out first.
    bool RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames);
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return _quit; }

    // Loads the first scene (build index 0, or --scene) at once, before the first frame.
    void LoadFirstScene();

    // A subsystem is found by its own type or a base of it (GetSubsystem<Renderer>() finds the
    // GlRenderer). The answer is kept per type, so a lookup is an index, not a scan; adding a
    // subsystem forgets what was kept.
    template <typename T>
    T& AddSubsystem(std::unique_ptr<T> subsystem) {
        static_assert(std::is_base_of_v<Subsystem, T>, "AddSubsystem takes a Subsystem type");
        T& ref = *subsystem;
        _subsystems.push_back(std::move(subsystem));
        _subsystemBySlot.clear();
        return ref;
    }
    template <typename T>
    T* GetSubsystem() const {
        const std::size_t slot = detail::TypeSlot<T>();
        if (slot >= _subsystemBySlot.size()) {
            _subsystemBySlot.resize(slot + 1);
        }
        std::optional<Subsystem*>& found = _subsystemBySlot[slot];
        if (!found) {
            found = nullptr;
            for (const auto& s : _subsystems) {
                if (dynamic_cast<T*>(s.get())) {
                    found = s.get();
                    break;
                }
            }
        }
        return static_cast<T*>(*found);
    }

    // State an engine module keeps for this App (registries of live components, the font atlas,
    // the preference store, the template table): made on first use, destroyed with the App after
    // its scenes and subsystems, newest first. Two Apps never see each other's.
    template <typename T>
    T& Local() {
        const std::size_t slot = detail::TypeSlot<T>();
        if (_locals.size() <= slot) {
            _locals.resize(slot + 1);
        }
        if (!_locals[slot]) {
            _locals[slot] = std::make_shared<T>();
            _localOrder.push_back(slot);
        }
        return *static_cast<T*>(_locals[slot].get());
    }
    // The App's T if it has made one; for destructors and code that may run after it is gone.
    template <typename T>
    T* FindLocal() const {
        const std::size_t slot = detail::TypeSlot<T>();
        return slot < _locals.size() ? static_cast<T*>(_locals[slot].get()) : nullptr;
    }

    // The window went to the background (true) or came back (false): OnApplicationPause to every
    // live component, then OnPause.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return _paused; }
    Event<bool>& OnPause() { return _onPause; }
    // Raised once when the app is about to shut down (after the last frame, before scenes go).
    Event<>& OnQuit() { return _onQuit; }

    // Runs `f`, catching what it throws: the error is logged with the component's node name and
    // the callback's name, and the frame goes on. Subsystems deliver their callbacks through it.
    static void Guarded(const Component& component, std::string_view callback, const std::function<void()>& f);

    // Raised after every frame's deletions and scene load, and once more after OnQuit: the storage
    // layer saves the preference store here, the renderer takes screenshots.
    Event<>& OnAfterFrame() { return _onAfterFrame; }

    struct Impl;  // the core's own state (engine/core/app_internal.h)

private:
    friend struct AppInternals;
    Impl& Internals() { return *_impl; }

    void ProcessPendingLoad();
    void RaiseAfterFrame();

    AppOptions _options;
    std::unique_ptr<Impl> _impl;
    std::vector<std::shared_ptr<void>> _locals;  // by type slot; shared_ptr<void> keeps the deleter
    std::vector<std::size_t> _localOrder;        // slots in the order they were made
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    // By type slot: what GetSubsystem found (nullptr for none); empty until it first looks.
    mutable std::vector<std::optional<Subsystem*>> _subsystemBySlot;
    Event<bool> _onPause;
    Event<> _onQuit;
    Event<> _onAfterFrame;
    bool _quit = false;
    bool _paused = false;
    int _exitCode = 0;
};

}  // namespace engine
