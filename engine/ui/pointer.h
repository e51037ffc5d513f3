#pragma once
// Pointer events as a touch UI delivers them. For one pointer, in this order:
//   down -> (begin drag -> drag ...) -> up -> click -> end drag
// Release comes before the end of a drag, so a handler deciding "tap or swipe" on release still sees
// the whole gesture. Click goes to the element pressed, when the pointer is released over it and no
// other element took the gesture as a drag.
//
// A component receives an event by deriving from its handler interface. The event goes to the
// topmost raycast target under the pointer and climbs its ancestors to the first active component
// that handles it.

#include <glm/vec2.hpp>

namespace engine {

class Graphic;

struct PointerData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, bottom-left origin, y up
    glm::vec2 delta{0.0f};          // movement since the previous event of this pointer, pixels
    glm::vec2 pressPosition{0.0f};  // where it went down
    float uiScale = 1.0f;           // pixels per UI unit of the canvas it went down on
    Graphic* hit = nullptr;         // what the pointer is over now (may be nullptr)
    bool dragging = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerData& data) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerData& data) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerData& data) = 0;
};

class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerData& data) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerData& data) = 0;
};

class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerData& data) = 0;
};

// The mouse wheel over an element (lists scroll with it on a desktop). `delta.y` is wheel steps.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(const PointerData& data) = 0;
};

}  // namespace engine
