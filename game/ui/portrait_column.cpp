/*
 * Fits a group of boxes into the window. Start records each box as drawn and the rectangle around
 * them all; Update places them again when the room changes, working from those records so that
 * scaling never builds up. Names are matched in Start, so SetWide has to come before it.
 */
#include "game/ui/portrait_column.h"

#include "engine/core/node.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace UI {

namespace {
// The first box replaces the bounds; merged with the initial zeros, they would always take in the
// corner (0, 0).
glm::vec4 Grow(const glm::vec4& bounds, bool first, glm::vec2 position, glm::vec2 size) {
    const glm::vec4 edges{position, position + size};
    return first ? edges
                 : glm::vec4(std::min(bounds.x, edges.x), std::min(bounds.y, edges.y), std::max(bounds.z, edges.z),
                             std::max(bounds.w, edges.w));
}
}  // namespace

void PortraitColumn::Start() {
    engine::Node& root = GetNode();
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        auto* rect = root.Child(i).GetComponent<engine::UiRect>();
        // Only boxes pinned to the bottom-left corner; anything stretched follows the window itself.
        if (!rect || rect->AnchorMin() != glm::vec2(0.0f) || rect->AnchorMax() != glm::vec2(0.0f) ||
            rect->Pivot() != glm::vec2(0.0f)) {
            continue;
        }
        // The wide position starts as the drawn one, which is what a box without a name in the
        // list keeps.
        Box box{rect, rect->AnchoredPosition(), rect->SizeDelta(), rect->AnchoredPosition()};
        for (const auto& [name, position] : _widePositions) {
            if (name == root.Child(i).Name()) {
                box.widePosition = position;
            }
        }
        const bool first = _boxes.empty();
        _bounds = Grow(_bounds, first, box.position, box.size);
        _wideBounds = Grow(_wideBounds, first, box.widePosition, box.size);
        _boxes.push_back(box);
    }
}

void PortraitColumn::Update() {
    const auto* own = GetNode().GetComponent<engine::UiRect>();
    if (!own || _boxes.empty()) return;
    const glm::vec2 room = own->Size();
    if (room.x <= 0.0f || room.y <= 0.0f || room == _laidOutFor) return;
    _laidOutFor = room;
    const bool wide = !_widePositions.empty() && room.x > room.y;
    const glm::vec2 design = wide ? _wideDesign : _design;
    const glm::vec4 bounds = wide ? _wideBounds : _bounds;
    float scale = 1.0f;
    glm::vec2 origin{0.0f};  // where the drawing's (0, 0) lands
    if (room.x < design.x || room.y < design.y) {
        const glm::vec2 content{bounds.z - bounds.x, bounds.w - bounds.y};
        // For boxes spanning 1000 x 1800 in a 1920 x 1080 room with margin 40, the ratios are 1.84
        // and 0.56, so the scale is 0.56.
        scale = std::min({1.0f, (room.x - 2.0f * _margin) / content.x, (room.y - 2.0f * _margin) / content.y});
        // A room narrower than both margins would otherwise give a negative scale and flip the
        // boxes.
        scale = std::max(scale, 0.1f);
        // Taking off the scaled lower-left corner centres the boxes themselves, not the empty
        // space drawn around them.
        origin = 0.5f * (room - scale * content) - scale * glm::vec2(bounds.x, bounds.y);
    } else if (wide) {
        origin = 0.5f * (room - design);  // a wider window than drawn: the drawing stands centred
    }
    _scale = scale;
    for (const Box& box : _boxes) {
        box.rect->SetAnchoredPosition(origin + scale * (wide ? box.widePosition : box.position));
        // The pivot is the bottom-left corner, so scaling leaves the position just set in place.
        box.rect->GetNode().SetLocalScale({scale, scale, 1.0f});
    }
}

}  // namespace UI
