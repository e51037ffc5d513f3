#include "engine/ui/list_layout.h"

#include "engine/core/node.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace engine {

namespace {
// Rows in order: each active child with a rectangle.
template <typename F>
void ForEachRow(const Node& node, F&& f) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (!child.ActiveSelf() || child.IsDestroying()) {
            continue;
        }
        if (UiRect* r = child.GetComponent<UiRect>()) {
            f(*r);
        }
    }
}
}  // namespace

void ListLayout::PreLayout(const UiContext& /*parent*/) {
    UiRect* self = GetComponent<UiRect>();
    if (!_fit || !self) {
        return;
    }
    // The height rows need, before this rectangle is placed (so a parent list or a scroll view
    // sees it this very pass).
    float height = _padding.y + _padding.w;
    int index = 0;
    float rowHeight = 0.0f;
    ForEachRow(GetNode(), [&](UiRect& r) {
        const float h = _cellHeight > 0.0f ? _cellHeight : r.SizeDelta().y;
        rowHeight = std::max(rowHeight, h);
        if (++index % _columns == 0) {
            height += rowHeight + _spacing;
            rowHeight = 0.0f;
        }
    });
    if (index % _columns != 0) {
        height += rowHeight + _spacing;
    }
    if (index > 0) {
        height -= _spacing;
    }
    // Fitted height lives in the size delta over anchors that do not stretch vertically.
    const float anchorSpan = self->AnchorMax().y - self->AnchorMin().y;
    if (anchorSpan == 0.0f) {
        self->SetSizeDelta({self->SizeDelta().x, height});
    }
}

void ListLayout::PostLayout(const UiContext& self) {
    const float width = self.rect.size.x - _padding.x - _padding.z;
    const float column = std::max(0.0f, (width - _spacing * static_cast<float>(_columns - 1)) / static_cast<float>(_columns));
    float top = _padding.w;  // distance from this rectangle's top
    float rowHeight = 0.0f;
    int index = 0;
    ForEachRow(GetNode(), [&](UiRect& r) {
        const int col = index % _columns;
        const float h = _cellHeight > 0.0f ? _cellHeight : r.SizeDelta().y;
        const float left = _padding.x + static_cast<float>(col) * (column + _spacing);
        // Pinned to the top-left at a point: a column wide, its own height tall.
        r.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        r.SetPivot({0.0f, 1.0f});
        r.SetSizeDelta({column, h});
        r.SetAnchoredPosition({left, -top});
        rowHeight = std::max(rowHeight, h);
        if (++index % _columns == 0) {
            top += rowHeight + _spacing;
            rowHeight = 0.0f;
        }
    });
}

}  // namespace engine
