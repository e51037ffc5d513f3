/*
 * The action lives in a component on the button's own node, so enabling and disabling that
 * component decide when the button is listened to.
 */
#include "game/ui/when_clicked.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

#include <utility>

namespace UI {
namespace {

class ClickAction final : public engine::Component {
public:
    ClickAction(engine::Button& button, std::function<void()> action) : _button(button), _action(std::move(action)) {}
    void OnEnable() override {
        if (_button) {
            // Passed on without a move, since the component may be enabled again and must then
            // subscribe with the same action.
            _click = _button->OnClick.Add(_action);
        }
    }
    void OnDisable() override { _click.Reset(); }

private:
    engine::Ref<engine::Button> _button;
    std::function<void()> _action;
    engine::Subscription _click;  // held while enabled
};

}  // namespace

void WhenClicked(engine::Button& button, std::function<void()> action) {
    button.GetNode().AddComponent<ClickAction>(button, std::move(action));
}

}  // namespace UI
