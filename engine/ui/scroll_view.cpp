#include "engine/ui/scroll_view.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDecelerationPerSecond = 0.135f;  // the share of speed left after a second of gliding
constexpr float kStopSpeed = 1.0f;                // UI units per second
}  // namespace

UiRect* ScrollView::ViewRect() const {
    if (UiRect* v = _viewport.Get()) {
        return v;
    }
    return GetComponent<UiRect>();
}

float ScrollView::MaxOffset() const {
    const UiRect* content = _content.Get();
    const UiRect* view = ViewRect();
    if (!content || !view) {
        return 0.0f;
    }
    const int axis = _vertical ? 1 : 0;
    return std::max(0.0f, content->Size()[axis] - view->Size()[axis]);
}

float ScrollView::Position() const {
    const float max = MaxOffset();
    return max > 0.0f ? _offset / max : 0.0f;
}

void ScrollView::SetPosition(float fraction) { SetOffset(std::clamp(fraction, 0.0f, 1.0f) * MaxOffset()); }

void ScrollView::SetOffset(float units) {
    _offset = std::isnan(units) ? 0.0f : std::clamp(units, 0.0f, MaxOffset());
    Apply();
}

void ScrollView::Apply() {
    UiRect* content = _content.Get();
    if (!content) {
        return;
    }
    // Pinned to the start edge: the top for a vertical list, the left for a horizontal one.
    if (_vertical) {
        content->SetAnchors({content->AnchorMin().x, 1.0f}, {content->AnchorMax().x, 1.0f});
        content->SetPivot({content->Pivot().x, 1.0f});
        content->SetAnchoredPosition({content->AnchoredPosition().x, _offset});
    } else {
        content->SetAnchors({0.0f, content->AnchorMin().y}, {0.0f, content->AnchorMax().y});
        content->SetPivot({0.0f, content->Pivot().y});
        content->SetAnchoredPosition({-_offset, content->AnchoredPosition().y});
    }
}

void ScrollView::OnBeginDrag(const PointerData& /*data*/) {
    _dragging = true;
    _velocity = 0.0f;
}

void ScrollView::OnDrag(const PointerData& data) {
    const float scale = data.uiScale > 0.0f ? data.uiScale : 1.0f;
    // Content follows the finger: up the screen scrolls a vertical list on, left a horizontal one.
    const float step = _vertical ? data.delta.y / scale : -data.delta.x / scale;
    SetOffset(_offset + step);
    const float dt = Time::UnscaledDeltaTime();
    if (dt > 0.0f) {
        _velocity = 0.5f * _velocity + 0.5f * step / dt;
    }
}

void ScrollView::OnEndDrag(const PointerData& /*data*/) {
    _dragging = false;
    if (!_inertia) {
        _velocity = 0.0f;
    }
}

void ScrollView::OnScroll(const PointerData& data) {
    _velocity = 0.0f;
    // A wheel turned towards the user (negative) moves down the list.
    SetOffset(_offset - data.delta.y * _wheelStep);
}

void ScrollView::Update() {
    if (_dragging || _velocity == 0.0f) {
        return;
    }
    const float dt = Time::UnscaledDeltaTime();
    SetOffset(_offset + _velocity * dt);
    _velocity *= std::pow(kDecelerationPerSecond, dt);
    if (std::abs(_velocity) < kStopSpeed || _offset <= 0.0f || _offset >= MaxOffset()) {
        _velocity = 0.0f;
    }
}

void ScrollView::PostLayout(const UiContext& /*self*/) {
    // The content may have shrunk since the last pass (rows hidden): keep the offset inside it.
    SetOffset(_offset);
}

bool ScrollView::AfterChildren(const UiContext& /*self*/) {
    // The content sized itself (a fitting list) after PostLayout read it: if the offset is now past
    // the end, clamp and lay out again, so that no frame shows the list scrolled beyond its rows.
    const float before = _offset;
    SetOffset(_offset);
    return _offset != before;
}

}  // namespace engine
