/*
 * Lays out a label's text into glyph quads and hands them to the draw list, with two caches so an
 * unchanged label does little work. Fill runs Relayout first, which reruns the atlas layout only
 * when the text, pixel size, box, style or atlas generation differs. Each new layout bumps a
 * serial, and Fill rebuilds its screen vertices when that serial, the color, the pivot or the
 * transform changes.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

void Label::Relayout(const UiContext& ctx, glm::vec2 boxPixels) {
    FontAtlas& atlas = FontAtlas::Get();
    const int pixels = std::max(1, static_cast<int>(std::lround(_fontSize * ctx.rect.uiScale)));
    const glm::ivec2 box(glm::round(boxPixels));
    // Packs the style into one comparable key: face in bits 0-1, alignments in 2-3 and 4-5, wrap
    // in 6, overflow from 7, and the upper half of the line spacing's float bits on top. A new
    // setting that affects layout must join this key, or changing it would keep the old quads.
    const std::uint32_t style = static_cast<std::uint32_t>(_face) | static_cast<std::uint32_t>(_hAlign) << 2 |
                                static_cast<std::uint32_t>(_vAlign) << 4 | static_cast<std::uint32_t>(_wrap) << 6 |
                                static_cast<std::uint32_t>(_overflow) << 7 |
                                (std::bit_cast<std::uint32_t>(_lineSpacing) & 0xffff0000u);
    if (_laidGeneration == atlas.Generation() && pixels == _laidPixels && box == _laidBox && style == _laidStyle &&
        _text == _laidText) {
        return;
    }
    TextStyle st{
        .face = _face, .pixelSize = pixels, .hAlign = _hAlign, .vAlign = _vAlign, .wrap = _wrap, .lineSpacing = _lineSpacing};
    const glm::vec2 fit(box);
    // Twice at most: the atlas may start again (and move every glyph) while this text is laid out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint64_t generation = atlas.Generation();
        // A first attempt may have shrunk the size, so the retry starts from the full one.
        st.pixelSize = pixels;
        _quads.clear();
        glm::vec2 block = atlas.Layout(_text, st, fit, _quads);
        if (_overflow == Overflow::Shrink) {
            const int smallest = std::max(1, pixels / 2);
            while ((block.x > fit.x + 0.5f || block.y > fit.y + 0.5f) && st.pixelSize > smallest) {
                // Steps down by a sixteenth, at least one pixel: 40 goes to 38, then 36, and stops
                // at 20.
                st.pixelSize = std::max(smallest, st.pixelSize - std::max(1, st.pixelSize / 16));
                _quads.clear();
                block = atlas.Layout(_text, st, fit, _quads);
            }
        }
        _blockSize = block / ctx.rect.uiScale;
        if (atlas.Generation() == generation) {
            break;
        }
    }
    _shownFontSize = static_cast<float>(st.pixelSize) / ctx.rect.uiScale;
    _laidGeneration = atlas.Generation();
    _laidPixels = pixels;
    _laidBox = box;
    _laidStyle = style;
    _laidText = _text;
    ++_layoutSerial;
}

void Label::Fill(const DrawContext& draw, const UiContext& ctx) {
    if (_text.empty() || ctx.rect.uiScale <= 0.0f) {
        return;
    }
    const float scale = ctx.rect.uiScale;
    Relayout(ctx, ctx.rect.size * scale);
    const std::uint32_t color = DrawColor(ctx);
    const TextureBase* atlas = FontAtlas::Get().AtlasTexture().get();
    UiContext glyphs = ctx;
    if (_overflow == Overflow::Clip) {
        glyphs.clip = IntersectClip(ctx.clip, ClipBounds(ctx.rect));
        if (glyphs.clip.z == 0 || glyphs.clip.w == 0) {
            return;
        }
    }
    // Tested after Relayout, so TextSize stays current even for a faded-out label.
    if ((color >> 24) == 0) {
        return;  // fully transparent
    }
    const RectState& r = ctx.rect;
    const bool same = _drawnFor.valid && _drawnFor.layoutSerial == _layoutSerial && _drawnFor.color == color &&
                      _drawnFor.pivot == r.pivot && _drawnFor.toScreen == r.toScreen;
    if (!same) {
        // Quads come in canvas pixels from the box's bottom-left; the rectangle's own scale and
        // turn (an animation) apply on top.
        const glm::vec2 lo = r.LocalMin();
        _drawn.clear();
        // Sized by capacity, so the vertices need no new storage until the quads outgrow theirs.
        _drawn.reserve(4 * _quads.capacity());
        for (const GlyphQuad& q : _quads) {
            const glm::vec2 min = lo + q.min / scale;
            const glm::vec2 max = lo + q.max / scale;
            _drawn.push_back({r.ToScreen(min), {q.uv.x, q.uv.w}, color});
            _drawn.push_back({r.ToScreen({max.x, min.y}), {q.uv.z, q.uv.w}, color});
            _drawn.push_back({r.ToScreen(max), {q.uv.z, q.uv.y}, color});
            _drawn.push_back({r.ToScreen({min.x, max.y}), {q.uv.x, q.uv.y}, color});
        }
        _drawnFor = {.layoutSerial = _layoutSerial, .toScreen = r.toScreen, .pivot = r.pivot, .color = color, .valid = true};
    }
    // The clip is passed apart from the vertices, so a moving mask does not force a rebuild.
    draw.list->AddQuads(_drawn.data(), _drawn.size() / 4, atlas, glyphs.clip);
}

}  // namespace engine
