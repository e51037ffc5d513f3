#pragma once
// The App's state shared by the core's own files. Not for use outside engine/core.

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The per-step lists a component sits on while it is live and started. Removal leaves a hole that
// the next pass compacts, so lists may change while they are iterated.
class ComponentLists {
public:
    enum List : std::uint8_t { kFixed = 0, kUpdate = 1, kLate = 2, kStart = 3 };
    static constexpr List kStepLists[3] = {kFixed, kUpdate, kLate};

    void Add(Component& c, List list);
    void Remove(Component& c, List list);
    // Calls `f` for every component on the list at the start of the call; later additions wait.
    template <typename F>
    void ForEach(List list, F&& f) {
        std::vector<Component*>& v = _lists[list];
        const std::size_t count = v.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (Component* c = v[i]) {
                f(*c);
            }
        }
        Compact(list);
    }
    void Compact(List list);
    std::size_t Size(List list) const { return _lists[list].size(); }
    void Reserve(std::size_t perList);

private:
    std::vector<Component*> _lists[4];
    bool _holes[4] = {false, false, false, false};
};

struct TimeState {
    double realTime = 0;
    double gameTime = 0;
    double fixedTime = 0;  // game time at the last fixed step
    double fixedAccumulator = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    bool inFixedStep = false;
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    int targetFrameRate = -1;
};

// Running routines. Entries are never erased while a pass iterates them.
class RoutineScheduler {
public:
    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    enum class Phase { Fixed, Frame, End };
    // Resumes every routine whose wait is due in this phase.
    void Resume(Phase phase, const TimeState& time);
    void DestroyAll();
    std::size_t Count() const;
    // Room for `count` routines at once, their entries and frames made now.
    void Reserve(std::size_t count);

private:
    static constexpr std::size_t kSpareEntries = 64;  // finished entries kept for the next routines
    struct Entry {
        std::uint64_t id = 0;
        Component* owner = nullptr;          // valid while the entry lives: routines stop before their owner goes
        std::vector<Routine::Handle> stack;  // root first; the root is owned here
        bool stopped = false;
        bool running = false;
    };
    static bool Due(const Entry& e, Phase phase, const TimeState& time);
    void Step(Entry& e);
    void Finish(Entry& e);
    void Sweep();

    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::unique_ptr<Entry>> _spare;  // finished entries, reused by Start
    std::uint64_t _nextId = 0;
    int _passes = 0;  // >0 while a Resume or Start is iterating or stepping
};


struct SceneEntry {
    std::string name;
    int buildIndex;
    SceneBuilder build;
};

struct App::Impl {
    TimeState time;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart;  // measured frames only
    ComponentLists lists;
    RoutineScheduler routines;

    std::vector<SceneEntry> registry;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> kept;             // nodes kept across loads
    std::optional<std::size_t> pendingLoad;  // index into registry
    Event<const std::string&, int> sceneLoaded;

    int buildDepth = 0;  // >0 while a scene or template is being built
    std::vector<Ref<Component>> pendingAwake;
    std::vector<Node*> pendingDestroy;  // nodes whose destroy was requested this frame
    std::vector<Component*> pendingComponentDestroy;
    // The lists FlushDestroys works through, kept for their room.
    std::vector<Node*> destroyingNodes;
    std::vector<Component*> destroyingComponents;
    bool flushingDestroys = false;
};

// The core's way in to the current App's state.
struct AppInternals {
    static App::Impl& Of(App& app) { return app.Internals(); }
    static App::Impl& Current() { return App::Current().Internals(); }
};

// The rules of the component lifecycle, in one place.
class Lifecycle {
public:
    // Brings a component's announced state in line with its flags and its node's activity.
    static void Refresh(Component& c);
    static void RefreshTree(Node& node);
    static void Attached(Component& c);
    static void RequestDestroy(Node& node);
    static void RequestDestroy(Component& c);
    // End of frame: runs OnDisable/OnDestroy and frees what was requested.
    static void FlushDestroys(App::Impl& impl);
    // Destroys a whole tree at once (scene unload, shutdown).
    static void DestroyNow(std::unique_ptr<Node> node);
    static void BeginBuild();
    static void EndBuild();
    static void RunStarts(App::Impl& impl);

private:
    static void WakeAndRefresh(Component& c);
    static void Retire(Component& c, App::Impl& impl);
    static void RetireTree(Node& node, App::Impl& impl);
    static void MarkTreeGone(Node& node);
    static void RunDisables(Node& node);
    static void RunDestroys(Node& node);
};

// Runs a component callback behind the failure boundary. Header-only so the per-frame loops inline it.
void LogCallbackFailure(const Component& c, std::string_view callback, const char* what);
template <typename F>
inline void GuardedCall(const Component& c, std::string_view callback, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        LogCallbackFailure(c, callback, e.what());
    } catch (...) {
        LogCallbackFailure(c, callback, "unknown exception");
    }
}

}  // namespace engine
