#pragma once
// The root of a UI tree. A canvas covers the whole screen and scales its units with the window:
// its size in UI units follows the reference resolution (1080x1920 portrait by default), matching
// the width (0), the height (1) or a blend of the two, so a layout authored at the reference size
// keeps its proportions at any window size. Canvases draw by sort order, the lower first (equal
// orders by the order they were enabled); a canvas under another canvas is laid out as a plain
// rectangle of it.

#include "engine/ui/ui_part.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

// Pixels per UI unit for a screen, a reference resolution and a width-to-height match.
float UiScaleFor(glm::vec2 screen, glm::vec2 reference, float match);

class Canvas final : public UiPart {
public:
    Canvas() : UiPart(Kind::Other) {}

    const glm::vec2& ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(glm::vec2 r) { _reference = r; }
    float Match() const { return _match; }
    void SetMatch(float widthToHeight);
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // Pixels per UI unit on a screen of `screen` pixels, and the canvas's size in UI units there.
    float ScaleFor(glm::vec2 screen) const;
    // For the current screen (Screen::Size()).
    float Scale() const;
    glm::vec2 Size() const;

    // Enabled canvases in drawing order (lowest sort order first).
    static void Enabled(std::vector<Canvas*>& out);

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 _reference{1080.0f, 1920.0f};
    float _match = 0.5f;
    int _sortOrder = 0;
    std::uint64_t _enableSerial = 0;
};

}  // namespace engine
