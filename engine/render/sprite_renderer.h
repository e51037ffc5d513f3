#pragma once
// A flat picture in the 3D world (the 2D layer of a scene): a quad of `size` world units at its
// node's pose, facing the camera when `billboard` is set. Always drawn with transparency.

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace engine {

class SpriteRenderer final : public Component {
public:
    SpriteRenderer() = default;
    ~SpriteRenderer() override;

    std::shared_ptr<Sprite> sprite;   // none: a plain quad of `color`
    Color color{1.0f};
    glm::vec2 size{1.0f, 1.0f};
    bool billboard = false;
    int sortOrder = 0;                // higher draws later among sprites at equal distance
    std::uint32_t layer = 1;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
