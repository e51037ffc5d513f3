/*
 * Turns a pointer position into a value from 0 to 1 and shows it by moving anchors. Presses and
 * drags share one path: measure along the track, set the value, rewrite the anchors, then raise
 * the event. The rectangles themselves catch up at the next layout pass.
 */
#include "engine/ui/slider.h"

#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Slider::SetValue(float value) {
    const float v = Clamp01(value);
    // Dragging past an end keeps giving the same clamped value, so the event is raised once there.
    if (v == _value) {
        return;
    }
    _value = v;
    Apply();
    OnValueChanged.Raise(_value);
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamp01(value);
    Apply();
}

bool Slider::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && Group::TreeInteractable(GetNode());
}

void Slider::Apply() {
    if (UiRect* fill = _fill.Get()) {
        fill->SetAnchorMax({_value, fill->AnchorMax().y});
    }
    if (UiRect* handle = _handle.Get()) {
        handle->SetAnchors({_value, handle->AnchorMin().y}, {_value, handle->AnchorMax().y});
    }
}

void Slider::FromPointer(const PointerData& data) {
    if (!IsInteractable()) {
        return;
    }
    const UiRect* track = _track.Get() ? _track.Get() : GetComponent<UiRect>();
    // Before its first layout a track has zero width, which would read as value 0.
    if (!track || track->Size().x <= 0.0f) {
        return;
    }
    SetValue(track->State().ToNormalized(data.position).x);
}

void Slider::OnPointerDown(const PointerData& data) { FromPointer(data); }
void Slider::OnDrag(const PointerData& data) { FromPointer(data); }

void Slider::PostLayout(const UiContext& self) {
    if (Graphic* target = _target.Get()) {
        target->SetStateTint(_interactable && self.interactable ? Color(1.0f) : Color(0.78f, 0.78f, 0.78f, 0.5f));
    }
}

}  // namespace engine
