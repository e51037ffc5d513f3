#include "engine/ui/raw_image.h"

namespace engine {

void RawImage::Fill(const DrawContext& draw, const UiContext& ctx) {
    if (!_texture) {
        return;
    }
    const glm::vec4& r = _uvRect;
    glm::vec4 uv{r.x, r.y, r.x + r.z, r.y + r.w};
    if (_texture->FlippedV()) {
        // Rows run bottom first: the picture's top is at v = 1.
        uv = {uv.x, 1.0f - uv.y, uv.z, 1.0f - uv.w};
    }
    AddLocalQuad(draw, ctx, ctx.rect.LocalMin(), ctx.rect.LocalMax(), uv, DrawColor(ctx), _texture.get());
}

}  // namespace engine
