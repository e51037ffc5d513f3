#pragma once
// A UI rectangle placed inside its parent's: anchors (fractions of the parent, min and max), a
// pivot (a fraction of itself), the pivot's offset from the anchors' reference point, and the size
// beyond the anchors' span. Equal min and max anchors give a fixed-size box at a point of the
// parent; min (0, 0) and max (1, 1) stretch it over the parent, inset by the size delta.
//
// The node's local position is the pivot's place relative to the parent's pivot, kept in step by
// layout, so moving the node (a slide, a reparent that keeps its place on screen) moves the
// rectangle, and scaling or turning the node scales or turns it about its pivot.
//
// A node under a canvas without a UiRect covers its parent's rectangle.

#include "engine/ui/ui_part.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace engine {

class Node;

class UiRect final : public UiPart {
public:
    UiRect() : UiPart(Kind::Rect) {}

    const glm::vec2& AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 a) { _anchorMin = a; }
    const glm::vec2& AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 a) { _anchorMax = a; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) { _anchorMin = min; _anchorMax = max; }
    const glm::vec2& Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 p) { _pivot = p; }
    const glm::vec2& AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(glm::vec2 p) { _anchoredPosition = p; }
    const glm::vec2& SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 s) { _sizeDelta = s; }

    // Shorthands: stretch over the parent with insets (left, bottom, right, top in UI units), or a
    // fixed box of `size` at an anchor point of the parent with the pivot at the same fraction.
    void Stretch(glm::vec4 insets = glm::vec4(0.0f));
    void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 offset = glm::vec2(0.0f));

    // From the last layout (UiSystem::Layout, or every frame): size in UI units, and the corners
    // in screen pixels from the bottom-left (bottom-left, bottom-right, top-right, top-left).
    glm::vec2 Size() const { return _state.size; }
    std::array<glm::vec2, 4> WorldCorners() const { return _state.ScreenCorners(); }
    glm::vec2 ScreenCenter() const;
    bool Contains(glm::vec2 screenPixels) const { return _state.Contains(screenPixels); }
    const RectState& State() const { return _state; }
    // A point of the rectangle (0..1 across it) in the pixels input reports (top-left origin),
    // for bots and tests that tap it.
    glm::vec2 InputPixels(glm::vec2 at = glm::vec2(0.5f)) const;

private:
    friend class UiLayouter;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    RectState _state;
    glm::vec2 _written{0.0f};  // the local position layout last gave the node, and under which parent
    const Node* _writtenParent = nullptr;
    bool _placed = false;
};

}  // namespace engine
