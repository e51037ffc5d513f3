#pragma once
// Scenes: named trees of nodes, registered by name and build index and built by functions.
// Loading a scene replaces every loaded scene at the end of the frame; nodes kept across loads live
// in a scene of their own that is never unloaded. Main thread only.

#include "engine/core/event.h"
#include "engine/core/node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }

    Node& CreateNode(std::string name);
    std::size_t RootCount() const { return _roots.size(); }
    Node& Root(std::size_t index) const { return *_roots.at(index); }
    // The first root named `name`, or a path below it ("Canvas/Popups"); nullptr when none.
    Node* Find(std::string_view path) const;

private:
    friend class Node;
    friend class App;
    friend class Lifecycle;
    friend void KeepAcrossLoads(Node& node);

    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<Node>> _roots;
};

// While one lives, components added anywhere wait to wake (Awake, OnEnable) until the outermost
// scope ends, so a scene or template builder can wire references between its objects first.
// Scene loads open one around their builder; template instantiation should too.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

using SceneBuilder = std::function<void(Scene&)>;

// The scene registry and loader of the current App.
class Scenes {
public:
    static void Register(std::string name, int buildIndex, SceneBuilder build);
    // Queues a load for the end of this frame. Throws std::invalid_argument for an unknown scene.
    static void Load(std::string_view name);
    static void Load(int buildIndex);
    static void ReloadActive();
    static bool IsLoadPending();
    static Scene& Active();
    // Raised after a load, with the scene's name and build index.
    static Event<const std::string&, int>& Loaded();
    // Finds a node by path in the active scene, then in the kept-across-loads scene.
    static Node* FindNode(std::string_view path);
};

}  // namespace engine
