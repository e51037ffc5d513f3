/*
 * Gives graphics their shared drawing steps: packing the final color and turning a local rectangle
 * into a screen quad.
 */
#include "engine/ui/graphic.h"

#include "engine/render/draw_list.h"

namespace engine {

std::uint32_t Graphic::DrawColor(const UiContext& ctx) const {
    return PackUiColor(_color * _stateTint, ctx.alpha);
}

void Graphic::AddLocalQuad(const DrawContext& draw, const UiContext& ctx, glm::vec2 min, glm::vec2 max,
                           const glm::vec4& uv, std::uint32_t color, const TextureBase* texture) {
    // Alpha sits in the top byte of the packed color.
    if ((color >> 24) == 0) {
        return;  // fully transparent (an invisible hit area): nothing to draw
    }
    const RectState& r = ctx.rect;
    // Corners go bottom-left, bottom-right, top-right, top-left.
    const glm::vec2 corners[4] = {r.ToScreen(min), r.ToScreen({max.x, min.y}), r.ToScreen(max), r.ToScreen({min.x, max.y})};
    draw.list->AddQuad(corners, uv, color, texture, ctx.clip);
}

}  // namespace engine
