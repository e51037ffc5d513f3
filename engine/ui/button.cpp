/*
 * Turns pointer events into a held flag and a click event, and writes the matching tint to the
 * target graphic after layout. Pointer down and click walk the groups afresh, while the tint uses
 * the context's flag.
 */
#include "engine/ui/button.h"

#include "engine/core/node.h"
#include "engine/ui/group.h"

namespace engine {

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && Group::TreeInteractable(GetNode());
}

Graphic* Button::Target() const {
    if (Graphic* g = _target.Get()) {
        return g;
    }
    return GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerData& /*data*/) { _pressed = IsInteractable(); }

void Button::OnPointerUp(const PointerData& /*data*/) { _pressed = false; }

void Button::OnPointerClick(const PointerData& /*data*/) {
    if (IsInteractable()) {
        OnClick.Raise();
    }
}

void Button::PostLayout(const UiContext& self) {
    Graphic* target = Target();
    if (!target) {
        return;
    }
    const bool usable = _interactable && self.interactable;
    if (!usable) {
        // Dropping the press here means a button made usable again mid-hold shows normal until the
        // next pointer down.
        _pressed = false;
    }
    target->SetStateTint(!usable ? _look.disabled : _pressed ? _look.pressed : _look.normal);
}

}  // namespace engine
