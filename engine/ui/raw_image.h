#pragma once
// A texture shown as it is: a loaded picture, or a render texture a camera draws into (turned the
// right way up). The UV rectangle picks a part of it.

#include "engine/ui/graphic.h"
#include "engine/render/texture.h"

#include <glm/vec4.hpp>

#include <memory>

namespace engine {

class RawImage final : public Graphic {
public:
    RawImage() : Graphic(true) {}

    const std::shared_ptr<TextureBase>& GetTexture() const { return _texture; }
    // nullptr draws nothing.
    void SetTexture(std::shared_ptr<TextureBase> texture) { _texture = std::move(texture); }
    // x, y, width, height as fractions of the texture, y from the top.
    const glm::vec4& UvRect() const { return _uvRect; }
    void SetUvRect(const glm::vec4& r) { _uvRect = r; }

protected:
    void Fill(const DrawContext& draw, const UiContext& ctx) override;

private:
    std::shared_ptr<TextureBase> _texture;
    glm::vec4 _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
