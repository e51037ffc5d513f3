#include "engine/ui/safe_area_rect.h"

#include "engine/core/node.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_rect.h"

#include <glm/common.hpp>

namespace engine {

void SafeAreaRect::PreLayout(const UiContext& /*parent*/) {
    UiRect* rect = GetComponent<UiRect>();
    const glm::vec2 screen(Screen::Size());
    if (!rect || screen.x <= 0.0f || screen.y <= 0.0f) {
        return;
    }
    _applied = Screen::SafeArea();
    // The safe area counts y from the top; anchors count from the bottom.
    const glm::vec2 min{_applied.x / screen.x, 1.0f - (_applied.y + _applied.w) / screen.y};
    const glm::vec2 max{(_applied.x + _applied.z) / screen.x, 1.0f - _applied.y / screen.y};
    rect->SetAnchors(glm::clamp(min, 0.0f, 1.0f), glm::clamp(max, 0.0f, 1.0f));
    rect->SetSizeDelta(glm::vec2(0.0f));
    rect->SetAnchoredPosition(glm::vec2(0.0f));
}

}  // namespace engine
