#include "game/ui/portrait_column.h"

#include "engine/core/node.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace UI {

void PortraitColumn::Start() {
    engine::Node& root = GetNode();
    bool first = true;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        auto* rect = root.Child(i).GetComponent<engine::UiRect>();
        // Only boxes pinned to the bottom-left corner; anything stretched follows the window itself.
        if (!rect || rect->AnchorMin() != glm::vec2(0.0f) || rect->AnchorMax() != glm::vec2(0.0f) ||
            rect->Pivot() != glm::vec2(0.0f)) {
            continue;
        }
        const Box box{rect, rect->AnchoredPosition(), rect->SizeDelta()};
        const glm::vec4 edges{box.position, box.position + box.size};
        _bounds = first ? edges
                        : glm::vec4(std::min(_bounds.x, edges.x), std::min(_bounds.y, edges.y),
                                    std::max(_bounds.z, edges.z), std::max(_bounds.w, edges.w));
        first = false;
        _boxes.push_back(box);
    }
}

void PortraitColumn::Update() {
    const auto* own = GetNode().GetComponent<engine::UiRect>();
    if (!own || _boxes.empty()) return;
    const glm::vec2 room = own->Size();
    if (room.x <= 0.0f || room.y <= 0.0f || room == _laidOutFor) return;
    _laidOutFor = room;
    float scale = 1.0f;
    glm::vec2 origin{0.0f};  // where the drawing's (0, 0) lands
    if (room.x < _design.x || room.y < _design.y) {
        const glm::vec2 content{_bounds.z - _bounds.x, _bounds.w - _bounds.y};
        scale = std::min({1.0f, (room.x - 2.0f * _margin) / content.x, (room.y - 2.0f * _margin) / content.y});
        scale = std::max(scale, 0.1f);
        origin = 0.5f * (room - scale * content) - scale * glm::vec2(_bounds.x, _bounds.y);
    }
    _scale = scale;
    for (const Box& box : _boxes) {
        box.rect->SetAnchoredPosition(origin + scale * box.position);
        box.rect->GetNode().SetLocalScale({scale, scale, 1.0f});
    }
}

}  // namespace UI
