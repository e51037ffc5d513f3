#pragma once
// A horizontal slider of a value from 0 to 1: pressing or dragging on it sets the value from the
// pointer's place along its rectangle. The fill rectangle's right anchor and the handle's anchors
// follow the value. OnValueChanged is raised when the value actually changes.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_part.h"

namespace engine {

class UiRect;
class Graphic;

class Slider final : public UiPart, public PointerDownHandler, public DragHandler {
public:
    Slider() : UiPart(Kind::Other) {}

    Event<float> OnValueChanged;

    float Value() const { return _value; }
    // Clamped to 0..1 (a NaN reads as 0).
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool IsInteractable() const;

    void SetFill(UiRect* fill) { _fill = fill; Apply(); }
    void SetHandle(UiRect* handle) { _handle = handle; Apply(); }
    // The rectangle the pointer is measured along; its own node's by default.
    void SetTrack(UiRect* track) { _track = track; }
    // Tinted by the disabled look while not interactable.
    void SetTarget(Graphic* g) { _target = g; }

    void OnPointerDown(const PointerData& data) override;
    void OnDrag(const PointerData& data) override;

protected:
    void PostLayout(const UiContext& self) override;

private:
    void FromPointer(const PointerData& data);
    void Apply();

    Ref<UiRect> _fill;
    Ref<UiRect> _handle;
    Ref<UiRect> _track;
    Ref<Graphic> _target;
    float _value = 0.0f;
    bool _interactable = true;
};

}  // namespace engine
