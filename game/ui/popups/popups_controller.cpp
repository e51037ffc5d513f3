/*
 * Keeps one controller, with its own canvas, and builds popups under that canvas's container.
 * Instance finds the controller or creates it on first use; ShowByKey turns a key into a template
 * path, remembers the path and instantiates the template; TopPopup reads the container's children
 * to find the popup in front.
 */
#include "game/ui/popups/popups_controller.h"

#include "game/shared/resources_loader.h"
#include "game/ui/popups/okay_popup.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/resources.h"
#include "engine/core/instance_slot.h"
#include "engine/core/single_instance.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include <utility>

namespace UI::Popups {

namespace {
engine::Ref<PopupsController>& Slot() { return engine::InstanceSlot<PopupsController>(); }
}  // namespace

PopupsController& PopupsController::Create(engine::Scene& scene) {
    engine::Node& host = scene.CreateNode("PopupsController");
    host.AddComponent<engine::Canvas>().SetSortOrder(kCanvasSortOrder);
    engine::Node& container = host.AddChild("Popups");
    container.AddComponent<engine::UiRect>().Stretch();
    return host.AddComponent<PopupsController>(container);
}

PopupsController& PopupsController::Instance() {
    if (!Slot()) {
        PopupsController& made = Create(engine::Scenes::Active());
        // Awake normally fills the slot during Create. When it is put off, filling the slot here
        // keeps another Instance call in the same build from making a second host.
        if (!Slot()) {
            Slot() = made;  // made inside a scene build: its Awake, which keeps it, comes at the build's end
        }
    }
    return *Slot();
}

void PopupsController::Awake() { engine::ClaimSingleInstance(*this, Slot()); }

engine::Node& PopupsController::PopupsContainer() const {
    // Showing a popup needs a place to put it, so a lost container is an error here, while
    // TopPopup just answers that there is none.
    if (!_popupsContainer) {
        throw std::logic_error("PopupsController: its container has gone; build the host with PopupsController::Create");
    }
    return *_popupsContainer;
}

BasePopup* PopupsController::TopPopup() const {
    if (!_popupsContainer) {
        return nullptr;
    }
    // Walks from the last child, the one drawn on top, to the first. The test comes before the
    // decrement, so 3 children give 2, 1, 0 and an empty container gives no pass, with no unsigned
    // wrap inside the loop.
    for (std::size_t i = _popupsContainer->ChildCount(); i-- > 0;) {
        engine::Node& child = _popupsContainer->Child(i);
        auto* popup = child.GetComponent<BasePopup>();
        // Popups already on their way out or switched off are passed over, so the one beneath them
        // counts as top.
        if (popup && popup->IsAlive() && child.ActiveSelf()) {
            return popup;
        }
    }
    return nullptr;
}

BasePopup& PopupsController::ShowByKey(std::string_view key) {
    auto cached = _templates.find(key);
    if (cached == _templates.end()) {
        std::optional<std::string> path = ResourcesLoader::LoadPopup(key);
        // Thrown before anything is cached, so a key that failed is looked up again on the next
        // call.
        if (!path) {
            throw std::runtime_error("Can't load popup " + std::string(key));
        }
        cached = _templates.emplace(std::string(key), std::move(*path)).first;
    }
    // Only the path is cached: each call builds a new popup.
    engine::Node& root = engine::Resources::Instantiate(cached->second, PopupsContainer());
    auto* popup = root.GetComponent<BasePopup>();
    if (!popup) {
        // Without this the useless root would stay in the container after the throw.
        engine::Destroy(root);
        throw std::logic_error(fmt::format("Popup template '{}' has no popup component on its root node", cached->second));
    }
    return *popup;
}

OkayPopup& PopupsController::NoInternetPopup(std::function<void()> onClick) {
    OkayPopup& popup = Show<OkayPopup>();
    popup.Initialize("CONNECTION ERROR", "NO INTERNET CONNECTION AVAILABLE", std::move(onClick));
    return popup;
}

}  // namespace UI::Popups
