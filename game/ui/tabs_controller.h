#pragma once
// Shows one of a list of UI groups at a time (the tabs of a panel).

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <vector>

namespace engine {
class Node;
}

namespace UI {

class TabsController final : public engine::Component {
public:
    explicit TabsController(std::vector<engine::Ref<engine::Node>> tabs) : _tabs(std::move(tabs)) {}

    // Shows `tab` and hides the others; a group that is not one of the tabs changes nothing.
    void EnableTab(engine::Node& tab);

private:
    std::vector<engine::Ref<engine::Node>> _tabs;
};

}  // namespace UI
