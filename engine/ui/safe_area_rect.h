#pragma once
// Keeps its node's rectangle on the screen's safe area (clear of notches and rounded corners):
// each layout sets the rectangle's anchors to the safe area's share of the screen. Put it on a
// direct child of a canvas, and the screen's content under it.

#include "engine/ui/ui_part.h"

#include <glm/vec4.hpp>

namespace engine {

class SafeAreaRect final : public UiPart {
public:
    SafeAreaRect() : UiPart(Kind::Other) {}
    // The safe area it last applied: x, y from the top-left, width, height, in screen pixels.
    const glm::vec4& Applied() const { return _applied; }

protected:
    void PreLayout(const UiContext& parent) override;

private:
    glm::vec4 _applied{0.0f};
};

}  // namespace engine
