#pragma once
// Makes popups, above everything else on screen and above earlier popups, and keeps them across
// scene loads (a loading popup shown before a scene change is closed by its owner afterwards).
//
//   auto& popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::OkayPopup>();
//   popup.Initialize("Title", "Message", [] { ... });
//
// Show<T>() builds a new T from the template "Popups/" + T::PopupKey every time; the template is
// looked up once per type and remembered for the process. The host is one per process: the start-up
// scene makes it, and Instance() makes it on first use when a scene was started on its own.

#include "game/ui/popups/base_popup.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace UI::Popups {

class OkayPopup;

template <typename T>
concept PopupClass = std::is_base_of_v<BasePopup, T> && requires {
    { T::PopupKey } -> std::convertible_to<std::string_view>;
};

class PopupsController final : public engine::Component {
public:
    // Drawn above the screens' canvases.
    static constexpr int kCanvasSortOrder = 100;

    explicit PopupsController(engine::Node& popupsContainer) : _popupsContainer(popupsContainer) {}

    // The host, made in the active scene (and moved to the kept scene) if there is none yet.
    static PopupsController& Instance();
    // Builds a host: a canvas of its own with the popups' container under it.
    static PopupsController& Create(engine::Scene& scene);

    // A new popup of class T on top of the others. Throws std::runtime_error "Can't load popup " +
    // key when no template is registered, and std::logic_error when the template's root is no T.
    template <PopupClass T>
    T& Show();

    // An OkayPopup saying there is no connection; `onClick` (may be empty) runs after OK closes it.
    OkayPopup& NoInternetPopup(std::function<void()> onClick = {});

    engine::Node& PopupsContainer() const;
    // The popup drawn above all others and not closing, or nullptr.
    BasePopup* TopPopup() const;
    // The topmost live popup of class T, closing or not, or nullptr.
    template <PopupClass T>
    T* Find() const;

    void Awake() override;

private:
    BasePopup& ShowByKey(std::string_view key);

    engine::Ref<engine::Node> _popupsContainer;
    std::map<std::string, std::string, std::less<>> _templates;  // key -> template path, filled on first Show
};

template <PopupClass T>
T& PopupsController::Show() {
    BasePopup& popup = ShowByKey(T::PopupKey);
    if (T* typed = dynamic_cast<T*>(&popup)) {
        return *typed;
    }
    engine::Destroy(popup.GetNode());
    throw std::logic_error(fmt::format("Popup template '{}' does not make a {}", T::PopupKey, T::PopupKey));
}

template <PopupClass T>
T* PopupsController::Find() const {
    if (!_popupsContainer) return nullptr;
    for (std::size_t i = _popupsContainer->ChildCount(); i-- > 0;) {
        T* popup = _popupsContainer->Child(i).GetComponent<T>();
        if (popup && popup->IsAlive()) return popup;
    }
    return nullptr;
}

}  // namespace UI::Popups
