#pragma once
// A two-state button (sound on/off): the face (and a child per state, "On" / "Off") shows the state,
// a click flips it and raises
// OnClickEvent with the new value; Toggle shows a state without raising anything (for showing a
// stored value).
//
//   auto& sound = button.GetNode().AddComponent<UI::ToggleButton>(onLook, offLook);
//   sound.Toggle(PlayerData::EnabledSound());
//   sound.OnClickEvent.Add([](bool on) { ... });

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

#include <optional>
#include <string>

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace UI {

class ToggleButton final : public engine::Component {
public:
    // How the button looks in one state: the face colour, the caption (empty keeps the caption),
    // the child shown in this state only (its name; empty for none), which says the state in words
    // so it does not rest on colour alone, and the colour of every text on the button (none keeps
    // theirs), so that each state's face can have the text that reads on it.
    struct Look {
        engine::Color face;
        std::string caption;
        std::string stateChild;
        std::optional<engine::Color> ink = std::nullopt;
    };

    ToggleButton(Look spriteOn, Look spriteOff) : _spriteOn(std::move(spriteOn)), _spriteOff(std::move(spriteOff)) {}

    engine::Event<bool> OnClickEvent;

    void Toggle(bool toggle);
    bool IsActive() const { return _isActive; }

    void Awake() override;

private:
    void Show();

    Look _spriteOn;
    Look _spriteOff;
    engine::Ref<engine::Button> _button;  // on the same node, found in Awake
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Label> _caption;  // the button's caption, when it has one
    bool _isActive = false;
    engine::Subscription _click;
};

}  // namespace UI
