#pragma once
// Text in its rectangle: UTF-8 (Spanish accents and marks included), a font size in UI units,
// alignment, wrapping, and what to do when it does not fit. Glyphs are rasterised at the size they
// are shown on the canvas, so text stays sharp at any window size; a node scaled by an animation
// scales the glyphs it has rather than asking for new ones every frame.

#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/ui/graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Overflow : std::uint8_t {
    Spill,   // drawn whole, past the rectangle if it must
    Clip,    // cut at the rectangle's edges
    Shrink,  // the font size drops (to half at most) until the text fits
};

class Label final : public Graphic {
public:
    // Room for a short text from the start, so that a label first shown during play (a floating
    // score) or a score gaining a digit lays out without allocating.
    Label() : Graphic(false) {
        _quads.reserve(kGlyphRoom);
        _drawn.reserve(4 * kGlyphRoom);
    }

    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // The same into the text's own storage, which ReserveText may have made room in beforehand.
    void AssignText(std::string_view text) { _text.assign(text); }
    // Room for a text of `bytes` (a hint card's longest phrase), so that showing it during play
    // lays it out without allocating.
    void ReserveText(std::size_t bytes) {
        _text.reserve(bytes);
        _laidText.reserve(bytes);
        _quads.reserve(bytes);
        _drawn.reserve(4 * bytes);
    }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float uiUnits) { _fontSize = uiUnits; }
    FontFace Face() const { return _face; }
    void SetFace(FontFace face) { _face = face; }
    HAlign HorizontalAlign() const { return _hAlign; }
    VAlign VerticalAlign() const { return _vAlign; }
    void SetAlign(HAlign h, VAlign v) {
        _hAlign = h;
        _vAlign = v;
    }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool on) { _wrap = on; }
    Overflow GetOverflow() const { return _overflow; }
    void SetOverflow(Overflow o) { _overflow = o; }
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float s) { _lineSpacing = s; }

    // The size of the laid-out text block in UI units, and the font size used (after Shrink), from
    // the last layout.
    glm::vec2 TextSize() const { return _blockSize; }
    float ShownFontSize() const { return _shownFontSize; }

protected:
    void Fill(const DrawContext& draw, const UiContext& ctx) override;

private:
    static constexpr std::size_t kGlyphRoom = 16;
    void Relayout(const UiContext& ctx, glm::vec2 boxPixels);

    std::string _text;
    float _fontSize = 36.0f;
    FontFace _face = FontFace::Regular;
    HAlign _hAlign = HAlign::Center;
    VAlign _vAlign = VAlign::Middle;
    bool _wrap = true;
    Overflow _overflow = Overflow::Spill;
    float _lineSpacing = 1.0f;

    // The cached layout and what it was made for.
    std::vector<GlyphQuad> _quads;
    std::string _laidText;
    glm::ivec2 _laidBox{-1};
    int _laidPixels = -1;
    std::uint32_t _laidStyle = 0;
    std::uint64_t _laidGeneration = 0;
    glm::vec2 _blockSize{0.0f};
    float _shownFontSize = 0.0f;
    std::uint64_t _layoutSerial = 0;  // bumped by every new layout

    // The glyphs as last drawn, in screen vertices, and what they were drawn for: a label that
    // neither moved nor changed hands the same vertices to the list again.
    struct Drawn {
        std::uint64_t layoutSerial = 0;
        glm::mat4 toScreen{0.0f};
        glm::vec2 pivot{0.0f};
        std::uint32_t color = 0;
        bool valid = false;
    };
    Drawn _drawnFor;
    std::vector<Vertex2D> _drawn;
};

}  // namespace engine
