#pragma once
// The in-play HUDs are measured on the portrait mock-up (1080x1920 UI units, boxes from the
// bottom-left corner). At another aspect the canvas is wider and lower, so a box kept at its
// mock-up distance from the bottom-left would leave the screen: pinning it to a corner or an edge
// keeps its distance from that one instead, as the mock-up shows it.

#include <glm/vec2.hpp>

namespace engine {
class Node;
}

namespace scenes {

inline constexpr glm::vec2 kHudReference{1080.0f, 1920.0f};

// Re-anchors a node placed by build::Box (anchor and pivot at its parent's bottom-left) to `anchor`
// ({0, 1} top-left, {1, 1} top-right, {0.5, 1} top middle, ...), keeping where it sits in the mock-up.
void PinTo(engine::Node& node, glm::vec2 anchor);

}  // namespace scenes
