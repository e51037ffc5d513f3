/*
 * Converts placement shorthands into anchors, pivot and size delta, and laid-out rectangles into
 * screen points.
 */
#include "engine/ui/ui_rect.h"

#include "engine/render/renderer.h"

namespace engine {

void UiRect::Stretch(glm::vec4 insets) {
    _anchorMin = glm::vec2(0.0f);
    _anchorMax = glm::vec2(1.0f);
    _pivot = glm::vec2(0.5f);
    // Left/bottom push in from the minimum corner, right/top from the maximum one.
    _sizeDelta = {-(insets.x + insets.z), -(insets.y + insets.w)};
    // Uneven insets shift the centre: left 10 and right 30 narrow the width by 40 and move it by
    // -10.
    _anchoredPosition = {(insets.x - insets.z) * 0.5f, (insets.y - insets.w) * 0.5f};
}

void UiRect::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 offset) {
    _anchorMin = anchor;
    _anchorMax = anchor;
    _pivot = anchor;
    _sizeDelta = size;
    _anchoredPosition = offset;
}

glm::vec2 UiRect::ScreenCenter() const {
    return _state.ToScreen((_state.LocalMin() + _state.LocalMax()) * 0.5f);
}

glm::vec2 UiRect::InputPixels(glm::vec2 at) const {
    const glm::vec2 lo = _state.LocalMin();
    const glm::vec2 p = _state.ToScreen(lo + at * _state.size);
    // Layout counts y from the bottom, input from the top.
    return {p.x, static_cast<float>(Screen::Size().y) - p.y};
}

}  // namespace engine
