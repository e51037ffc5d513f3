#pragma once
// Text: DejaVu Sans (regular and bold, which cover Spanish) rasterised with stb_truetype at the
// exact pixel size it is shown at, so labels stay sharp at any window size. Glyphs live in one
// shared atlas with a white texel and a rounded-corner sprite, so that plain and rounded images
// and text batch into the same draws. Main thread only.

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class DrawList;

enum class FontFace : std::uint8_t { Regular, Bold };
enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct Glyph {
    glm::vec2 offset{0.0f};  // top-left of the bitmap from the pen on the baseline, y down
    glm::vec2 size{0.0f};    // pixels
    glm::vec4 uv{0.0f};
    float advance = 0.0f;
};

// One glyph placed in a text box: pixels from the box's bottom-left, y up.
struct GlyphQuad {
    glm::vec2 min;
    glm::vec2 max;
    glm::vec4 uv;
};

struct TextStyle {
    FontFace face = FontFace::Regular;
    int pixelSize = 16;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = true;
    float lineSpacing = 1.0f;
};

class FontAtlas {
public:
    static constexpr int kSize = 2048;
    static FontAtlas& Get();

    const std::shared_ptr<Texture>& AtlasTexture() const { return _texture; }
    glm::vec4 WhiteUv() const { return _whiteUv; }
    // A white rounded square, sliced so that its corners keep their shape at any size.
    const std::shared_ptr<Sprite>& RoundedSprite() const { return _rounded; }
    // Bumped when the atlas was cleared to make room; cached text layouts are then stale.
    std::uint64_t Generation() const { return _generation; }
    bool HasFont(FontFace face) const;

    // Lays `text` (UTF-8) out in a box of `box` pixels; appends to `out` and returns the size of
    // the text block. Missing glyphs show as '?'.
    glm::vec2 Layout(std::string_view text, const TextStyle& style, glm::vec2 box, std::vector<GlyphQuad>& out);
    // Width and height the text needs on one line (no wrapping).
    glm::vec2 Measure(std::string_view text, FontFace face, int pixelSize);
    // Lays `text` out in the box at `boxMin` (pixels, bottom-left origin) and appends its glyphs,
    // tinted `color` (RGBA8 as PackColor gives), to `list`. `style.pixelSize` is the size on
    // screen: pass the UI size times the UI scale, so that text is rasterised at the size shown.
    void Draw(DrawList& list, std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
              std::uint32_t color, const glm::ivec4& clip);

    // One per App, made by Get(); public only so that the App can make it.
    FontAtlas();
    ~FontAtlas();

private:
    struct FontFile;
    const Glyph* GetGlyph(FontFace face, int pixelSize, char32_t codepoint);
    glm::vec2 LayoutOnce(std::string_view text, const TextStyle& style, glm::vec2 box, std::vector<GlyphQuad>& out);
    bool Pack(int w, int h, glm::ivec2& at);
    void Reset();

    std::shared_ptr<Texture> _texture;
    std::shared_ptr<Sprite> _rounded;
    glm::vec4 _whiteUv{0.0f};
    std::vector<std::unique_ptr<FontFile>> _fonts;  // by FontFace
    // The glyph table's entries come from room taken with the atlas (more than a full atlas holds),
    // so that a glyph first shown during play (a hint, a badge, a shrunk size) allocates nothing.
    static constexpr std::size_t kGlyphRoom = 4096;
    static constexpr std::size_t kGlyphArenaBytes = kGlyphRoom * 96;
    std::unique_ptr<std::byte[]> _glyphArena = std::make_unique<std::byte[]>(kGlyphArenaBytes);
    std::pmr::monotonic_buffer_resource _glyphBuffer{_glyphArena.get(), kGlyphArenaBytes};
    std::pmr::unsynchronized_pool_resource _glyphPool{&_glyphBuffer};
    std::pmr::unordered_map<std::uint64_t, Glyph> _glyphs{&_glyphPool};
    glm::ivec2 _shelf{0};  // packing cursor
    int _shelfHeight = 0;
    int _reservedRows = 0;  // rows used by the white texel and the rounded sprite
    std::uint64_t _generation = 1;
    std::vector<GlyphQuad> _scratch;  // reused by Draw
    // Reused by LayoutOnce, so laying out a changed label allocates nothing once they have grown.
    struct LineSpan {
        std::size_t begin, end;
        float width;
    };
    std::u32string _chars;
    std::vector<unsigned char> _bitmap;  // a glyph being drawn, reused
    std::vector<LineSpan> _lines;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out` (cleared first), keeping its storage.
void DecodeUtf8Into(std::string_view text, std::u32string& out);

}  // namespace engine
