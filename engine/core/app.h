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
#include <vector>

namespace engine {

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

    template <typename T>
    T& AddSubsystem(std::unique_ptr<T> subsystem) {
        T& ref = *subsystem;
        _subsystems.push_back(std::move(subsystem));
        return ref;
    }
    template <typename T>
    T* GetSubsystem() const {
        for (const auto& s : _subsystems) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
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

    struct Impl;
    Impl& Internals() { return *_impl; }

private:
    void ProcessPendingLoad();
    void RaiseAfterFrame();

    AppOptions _options;
    std::unique_ptr<Impl> _impl;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    Event<bool> _onPause;
    Event<> _onQuit;
    Event<> _onAfterFrame;
    bool _quit = false;
    bool _paused = false;
    int _exitCode = 0;
};

}  // namespace engine
