#include "game/ui/pause_keys.h"

#include "game/ui/keyboard_navigation.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/group.h"

#include <optional>
#include <string>

namespace UI {
namespace {

// The button stands in its place from the first frame (the HUD beside it is laid out around it),
// but only looks live while it can pause: unusable, it is faded and flat, its lip (a sibling named
// after it) hidden.
class DimmedWhileUnusable final : public engine::Component {
public:
    static constexpr float kUnusableAlpha = 0.4f;

    explicit DimmedWhileUnusable(engine::Button& button) : _button(button) {
        engine::Node& node = button.GetNode();
        if (engine::Node* parent = node.Parent()) _lip = parent->Find(node.Name() + "Lip");
        _fade = node.GetComponent<engine::Group>();
        if (!_fade) _fade = node.AddComponent<engine::Group>();
    }
    void Start() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply() {
        if (!_button) return;
        const bool usable = _button->Interactable();
        if (_shownUsable == usable) return;
        _shownUsable = usable;
        if (_fade) _fade->SetAlpha(usable ? 1.0f : kUnusableAlpha);
        if (_lip) _lip->SetActive(usable);
    }

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Node> _lip;
    engine::Ref<engine::Group> _fade;
    std::optional<bool> _shownUsable;
};

}  // namespace

void AddPauseKeys(engine::Node& host, engine::Button& pause) {
    host.AddComponent<DimmedWhileUnusable>(pause);
    host.AddComponent<KeyboardNavigation>(KeyboardNavigation::Actions{.back = [button = engine::Ref<engine::Button>(pause)] {
        if (button && button->IsInteractable()) PressButton(button.Get());
    }});
}

}  // namespace UI
