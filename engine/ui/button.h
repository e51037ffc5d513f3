#pragma once
// A button: raises OnClick when a press on it is released over it, while it is interactable (its own
// flag and every group above it). Its look tints a target graphic (by default the first graphic on
// its node): normal, pressed while held, disabled when not interactable.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"

namespace engine {

class Button final : public UiPart, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    Button() : UiPart(Kind::Other) {}

    Event<> OnClick;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    // Its own flag, the groups above it, and it being active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    Graphic* Target() const;
    void SetTarget(Graphic* g) { _target = g; }
    struct Look {
        Color normal{1.0f};
        Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };
    const Look& GetLook() const { return _look; }
    void SetLook(const Look& look) { _look = look; }

    void OnPointerDown(const PointerData& data) override;
    void OnPointerUp(const PointerData& data) override;
    void OnPointerClick(const PointerData& data) override;
    void OnDisable() override { _pressed = false; }

protected:
    void PostLayout(const UiContext& self) override;

private:
    Ref<Graphic> _target;
    Look _look;
    bool _interactable = true;
    bool _pressed = false;
};

}  // namespace engine
