/*
 * Switches a panel's groups by turning the live tabs off and then the requested one on.
 */
#include "game/ui/tabs_controller.h"

#include "engine/core/node.h"

#include <algorithm>

namespace UI {

void TabsController::EnableTab(engine::Node& tab) {
    const auto isTab = [&tab](const engine::Ref<engine::Node>& t) { return t.Get() == &tab; };
    if (std::none_of(_tabs.begin(), _tabs.end(), isTab)) {
        return;
    }
    for (const auto& t : _tabs) {
        if (t) {
            t->SetActive(false);
        }
    }
    // The loop has switched this tab off with the others, so it must be switched on last.
    tab.SetActive(true);
}

}  // namespace UI
