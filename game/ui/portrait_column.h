#pragma once
// Keeps a screen drawn for a portrait window whole in any window. The screen's boxes (children
// placed from its bottom-left corner, as engine::build::Box places them) stay where they were drawn
// while the design size fits; in a window too short or too narrow for it (a landscape one) they are
// scaled down together, keeping their arrangement, and stand centred. A screen may give a second
// arrangement for wide windows (where each named box stands in a landscape drawing; boxes not named
// keep their place), so that a landscape window uses its width rather than a shrunk portrait.
//
//   root.AddComponent<engine::UiRect>().Stretch();
//   ... build::Box(root, "Title", {60, 1770, 760, 1870}) ...
//   root.AddComponent<UI::PortraitColumn>(glm::vec2{1080.0f, 1920.0f});

#include "engine/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <utility>
#include <vector>

namespace engine {
class UiRect;
}

namespace UI {

class PortraitColumn final : public engine::Component {
public:
    explicit PortraitColumn(glm::vec2 designSize, float margin = 40.0f) : _design(designSize), _margin(margin) {}

    // The wide arrangement: the drawing's size, and the bottom-left corner of each named box in it.
    void SetWide(glm::vec2 designSize, std::vector<std::pair<std::string, glm::vec2>> positions) {
        _wideDesign = designSize;
        _widePositions = std::move(positions);
    }

    void Start() override;
    void Update() override;

    // The scale last given to the boxes (1 while the design fits).
    float Scale() const { return _scale; }

private:
    struct Box {
        engine::UiRect* rect;
        glm::vec2 position;  // as drawn, from the screen's bottom-left
        glm::vec2 size;
        glm::vec2 widePosition;  // in the wide arrangement
    };

    glm::vec2 _design;
    float _margin;
    glm::vec2 _wideDesign{0.0f};
    std::vector<std::pair<std::string, glm::vec2>> _widePositions;
    std::vector<Box> _boxes;
    glm::vec4 _bounds{0.0f};      // left, bottom, right, top of the boxes as drawn
    glm::vec4 _wideBounds{0.0f};  // the same in the wide arrangement
    glm::vec2 _laidOutFor{-1.0f};
    float _scale = 1.0f;
};

}  // namespace UI
