/*
 * Finds nodes by path and keeps the current App's list of scene builders. Registering adds or
 * overwrites an entry, while a load request only stores that entry's position in pendingLoad,
 * where a later request replaces it. The static calls work on the current App's state.
 */
#include "engine/core/scene.h"

#include "engine/core/app_internal.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {

Scene::~Scene() = default;

Node& Scene::CreateNode(std::string name) {
    // Roots are held by pointer, so the returned reference stays valid as the list grows.
    _roots.push_back(std::make_unique<Node>(std::move(name), *this, nullptr));
    return *_roots.back();
}

Node* Scene::Find(std::string_view path) const {
    // "Canvas/Popups" splits into the root "Canvas" and the rest "Popups". Without a slash, npos
    // makes substr take the whole path.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (root->Name() != first || root->IsDestroying()) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root.get();
        }
        // A miss below one root moves on to the next root of the same name.
        if (Node* found = root->Find(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

namespace {
App::Impl& Impl() { return AppInternals::Current(); }

std::size_t IndexOf(std::string_view name) {
    const auto& registry = Impl().registry;
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (registry[i].name == name) {
            return i;
        }
    }
    // Thrown before pendingLoad is assigned, so an earlier request stays queued.
    throw std::invalid_argument(fmt::format("Scene '{}' is not registered", name));
}
}  // namespace

void Scenes::Register(std::string name, int buildIndex, SceneBuilder build) {
    auto& registry = Impl().registry;
    for (SceneEntry& e : registry) {
        if (e.name == name || e.buildIndex == buildIndex) {
            // Overwritten in place, so a position already stored in pendingLoad still names this
            // slot.
            e = SceneEntry{std::move(name), buildIndex, std::move(build)};
            return;
        }
    }
    registry.push_back(SceneEntry{std::move(name), buildIndex, std::move(build)});
}

void Scenes::Load(std::string_view name) { Impl().pendingLoad = IndexOf(name); }

void Scenes::Load(int buildIndex) {
    const auto& registry = Impl().registry;
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (registry[i].buildIndex == buildIndex) {
            Impl().pendingLoad = i;
            return;
        }
    }
    throw std::invalid_argument(fmt::format("No scene has build index {}", buildIndex));
}

// Goes by build index, so it picks the entry now registered under it and throws if there is none.
void Scenes::ReloadActive() { Load(Impl().active->BuildIndex()); }

bool Scenes::IsLoadPending() { return Impl().pendingLoad.has_value(); }

Scene& Scenes::Active() { return *Impl().active; }

Event<const std::string&, int>& Scenes::Loaded() { return Impl().sceneLoaded; }

Node* Scenes::FindNode(std::string_view path) {
    if (Node* n = Impl().active->Find(path)) {
        return n;
    }
    return Impl().kept->Find(path);
}

}  // namespace engine
