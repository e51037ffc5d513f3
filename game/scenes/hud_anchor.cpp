/*
 * Moves a placed box to another anchor without changing its size or where it sits on the reference
 * canvas.
 */
#include "game/scenes/hud_anchor.h"

#include "engine/core/node.h"
#include "engine/ui/ui_rect.h"

namespace scenes {

void PinTo(engine::Node& node, glm::vec2 anchor) {
    auto* rect = node.GetComponent<engine::UiRect>();
    if (rect == nullptr) {
        return;
    }
    const glm::vec2 size = rect->SizeDelta();
    const glm::vec2 bottomLeft = rect->AnchoredPosition() - rect->Pivot() * size + rect->AnchorMin() * kHudReference;
    // The Pause box {880, 1740, 1040, 1860} pinned to {1, 1} gets the offset (-40, -60).
    rect->Place(anchor, size, bottomLeft + anchor * size - anchor * kHudReference);
}

}  // namespace scenes
