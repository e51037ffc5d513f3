/*
 * Draws a rectangle as one white-texture quad without a sprite, one sprite quad without a usable
 * border, or up to nine quads when sliced.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {

void Image::Fill(const DrawContext& draw, const UiContext& ctx) {
    const std::uint32_t color = DrawColor(ctx);
    const glm::vec2 lo = ctx.rect.LocalMin();
    const glm::vec2 hi = ctx.rect.LocalMax();
    if (!_sprite || !_sprite->texture) {
        AddLocalQuad(draw, ctx, lo, hi, draw.whiteUv, color, draw.white);
        return;
    }
    const Texture* tex = _sprite->texture.get();
    const glm::vec4& uv = _sprite->uv;
    const glm::vec4& b = _sprite->border;  // left, bottom, right, top in texture pixels
    if (!_sliced || (b.x <= 0.0f && b.y <= 0.0f && b.z <= 0.0f && b.w <= 0.0f)) {
        AddLocalQuad(draw, ctx, lo, hi, uv, color, tex);
        return;
    }
    // Nine slices. Borders shrink together when the rectangle is smaller than both of them.
    const glm::vec2 size = hi - lo;
    glm::vec4 e = b * _borderScale;  // in UI units
    // Each axis shrinks on its own: borders of 60 and 20 in a width of 40 get a factor of 0.5 and
    // become 30 and 10, leaving the middle column no width.
    const float fx = e.x + e.z > size.x && e.x + e.z > 0.0f ? size.x / (e.x + e.z) : 1.0f;
    const float fy = e.y + e.w > size.y && e.y + e.w > 0.0f ? size.y / (e.y + e.w) : 1.0f;
    e = {e.x * fx, e.y * fy, e.z * fx, e.w * fy};
    const float xs[4] = {lo.x, lo.x + e.x, hi.x - e.z, hi.x};
    const float ys[4] = {lo.y, lo.y + e.y, hi.y - e.w, hi.y};
    const float tw = static_cast<float>(tex->Width());
    const float th = static_cast<float>(tex->Height());
    // Texture cuts use the unscaled border, so shrinking squeezes the corner art instead of
    // cropping it: 16 pixels of a 64-pixel texture is always 0.25.
    const float us[4] = {uv.x, uv.x + b.x / tw, uv.z - b.z / tw, uv.z};
    const float vs[4] = {uv.w, uv.w - b.y / th, uv.y + b.w / th, uv.y};  // v runs down, ys up
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Columns and rows without area, from a zero border or a fully shrunk middle, add no
            // quad.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) {
                continue;
            }
            AddLocalQuad(draw, ctx, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1], us[i + 1], vs[j]}, color, tex);
        }
    }
}

}  // namespace engine
