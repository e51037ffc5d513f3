#include "game/ui/pause_keys.h"

#include "game/ui/keyboard_navigation.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

#include <string>

namespace UI {
namespace {

// Shows the button (and the lip drawn under it, a sibling named after it) only while it is usable.
class ShownWhileUsable final : public engine::Component {
public:
    explicit ShownWhileUsable(engine::Button& button) : _button(button) {
        engine::Node& node = button.GetNode();
        if (engine::Node* parent = node.Parent()) _lip = parent->Find(node.Name() + "Lip");
    }
    void Update() override {
        if (!_button) return;
        const bool usable = _button->Interactable();
        engine::Node& node = _button->GetNode();
        if (node.ActiveSelf() == usable) return;
        node.SetActive(usable);
        if (_lip) _lip->SetActive(usable);
    }

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Node> _lip;
};

}  // namespace

void AddPauseKeys(engine::Node& host, engine::Button& pause) {
    host.AddComponent<ShownWhileUsable>(pause);
    host.AddComponent<KeyboardNavigation>(KeyboardNavigation::Actions{.back = [button = engine::Ref<engine::Button>(pause)] {
        if (button && button->IsInteractable()) PressButton(button.Get());
    }});
}

}  // namespace UI
