#pragma once
// A scrolling list: dragging (or the wheel) moves the content rectangle inside the viewport, kept
// within the content's extent, and it glides on after a flick. Put a Mask on the viewport so rows
// outside it are neither drawn nor hit. The content is pinned to the viewport's top (vertical) or
// left (horizontal) edge; its position along the scroll is the scroll offset.

#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_part.h"

namespace engine {

class UiRect;

class ScrollView final : public UiPart, public BeginDragHandler, public DragHandler, public EndDragHandler,
                         public ScrollHandler {
public:
    ScrollView() : UiPart(Kind::Other) {}

    void SetContent(UiRect* content) { _content = content; }
    // The visible window; the ScrollView's own rectangle by default.
    void SetViewport(UiRect* viewport) { _viewport = viewport; }
    UiRect* Content() const { return _content.Get(); }
    bool Vertical() const { return _vertical; }
    // Vertical (the default) or horizontal.
    void SetVertical(bool vertical) { _vertical = vertical; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool on) { _inertia = on; }
    // UI units per wheel step.
    void SetWheelStep(float units) { _wheelStep = units; }

    // How far the content has scrolled, in UI units (0 at the start), and the most it can.
    float Offset() const { return _offset; }
    float MaxOffset() const;
    // 0 at the start (top), 1 at the end.
    float Position() const;
    void SetPosition(float fraction);
    void SetOffset(float units);
    void StopMovement() { _velocity = 0.0f; }

    void OnBeginDrag(const PointerData& data) override;
    void OnDrag(const PointerData& data) override;
    void OnEndDrag(const PointerData& data) override;
    void OnScroll(const PointerData& data) override;
    void Update() override;

protected:
    void PostLayout(const UiContext& self) override;
    bool AfterChildren(const UiContext& self) override;

private:
    UiRect* ViewRect() const;
    void Apply();

    Ref<UiRect> _content;
    Ref<UiRect> _viewport;
    float _offset = 0.0f;
    float _velocity = 0.0f;  // UI units per second, after a flick
    float _wheelStep = 80.0f;
    bool _vertical = true;
    bool _inertia = true;
    bool _dragging = false;
};

}  // namespace engine
