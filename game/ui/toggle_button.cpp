/*
 * Draws one of two looks on a button according to a single flag. Awake finds the parts and links
 * the click; a click or Toggle changes the flag, and Show then applies the look to whichever parts
 * were found.
 */
#include "game/ui/toggle_button.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

#include <vector>

namespace UI {

void ToggleButton::Awake() {
    engine::Node& node = GetNode();
    if (auto* button = node.GetComponent<engine::Button>()) {
        _button = *button;
        _click = button->OnClick.Add([this] {
            // Flag and look change before the event, so a listener that calls IsActive or Toggle
            // finds the new state already in place.
            _isActive = !_isActive;
            Show();
            OnClickEvent.Raise(_isActive);
        });
    }
    if (auto* image = node.GetComponent<engine::Image>()) {
        _image = *image;
    }
    if (engine::Node* label = node.Find("Label")) {
        if (auto* caption = label->GetComponent<engine::Label>()) {
            _caption = *caption;
        }
    }
    Show();
}

void ToggleButton::Toggle(bool toggle) {
    _isActive = toggle;
    Show();
}

void ToggleButton::Show() {
    const Look& look = _isActive ? _spriteOn : _spriteOff;
    if (_image) {
        _image->SetColor(look.face);
    }
    if (_caption && !look.caption.empty()) {
        _caption->SetText(look.caption);
    }
    if (look.ink) {
        std::vector<engine::Label*> texts;
        GetNode().GetComponentsInChildren(texts, true);
        for (engine::Label* text : texts) {
            text->SetColor(*look.ink);
        }
    }
    // Both states' children are visited, so one goes off as the other comes on. `look` refers to
    // one of these two members, which is why comparing addresses is enough.
    for (const Look* state : {&_spriteOn, &_spriteOff}) {
        if (state->stateChild.empty()) continue;
        if (engine::Node* child = GetNode().Find(state->stateChild)) child->SetActive(state == &look);
    }
}

}  // namespace UI
