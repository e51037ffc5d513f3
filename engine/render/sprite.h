#pragma once
// A picture cut from a texture: its UV rectangle and, for nine-slice drawing, its border in pixels.

#include "engine/render/texture.h"

#include <glm/vec4.hpp>

#include <memory>

namespace engine {

struct Sprite {
    std::shared_ptr<Texture> texture;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};    // u0, v0 (top-left), u1, v1 (bottom-right)
    glm::vec4 border{0.0f};                  // left, bottom, right, top, in texture pixels

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture) {
        auto s = std::make_shared<Sprite>();
        s->texture = std::move(texture);
        return s;
    }
    glm::vec2 PixelSize() const {
        return texture ? glm::vec2((uv.z - uv.x) * texture->Width(), (uv.w - uv.y) * texture->Height()) : glm::vec2(0);
    }
};

}  // namespace engine
