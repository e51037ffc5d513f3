/*
 * Decodes UTF-8, rasterises glyphs on first use into a shared texture and places them as quads in
 * a text box. Draw calls Layout, which runs LayoutOnce; that asks GetGlyph for glyphs, and
 * GetGlyph finds them room with Pack. When Pack runs out of room, GetGlyph calls Reset, which
 * empties the glyph table and the atlas and raises the generation number. Layout compares that
 * number before and after, so a reset in the middle of a text leads to a second pass.
 */
#include "engine/render/font.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/render/draw_list.h"

#include <stb/stb_truetype.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
// Same order as FontFace, whose value indexes _fonts.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr int kRoundedSize = 64;  // the rounded sprite's square, radius half of it

// Face from bit 56, size in bits 32 to 47, code point below. Bold 'A' at 16 px gives
// 0x0100001000000041.
std::uint64_t GlyphKey(FontFace face, int pixelSize, char32_t cp) {
    return (static_cast<std::uint64_t>(face) << 56) | (static_cast<std::uint64_t>(pixelSize & 0xffff) << 32) | cp;
}
}  // namespace

// `info` points into `data`, so the bytes must stay unchanged for as long as the font is used.
struct FontAtlas::FontFile {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    DecodeUtf8Into(text, out);
    return out;
}

void DecodeUtf8Into(std::string_view text, std::u32string& out) {
    out.clear();
    // A byte yields at most one code point, so the byte count is enough room.
    out.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = c;
        if (c >= 0x80) {
            if ((c >> 5) == 0x6) {
                extra = 1;
                cp = c & 0x1f;
            } else if ((c >> 4) == 0xe) {
                extra = 2;
                cp = c & 0x0f;
            } else if ((c >> 3) == 0x1e) {
                extra = 3;
                cp = c & 0x07;
            } else {
                // Makes the range check below fail for this byte, which sends it to the malformed
                // branch.
                extra = n;  // a stray continuation byte or an invalid lead
            }
        }
        bool valid = i + extra < n;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next >> 6) == 0x2;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xC0 | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (next & 0x3f);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            // Skips one byte only, so that a valid character right after a broken sequence is
            // still read. A cut-off E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
}

FontAtlas& FontAtlas::Get() { return App::Current().Local<FontAtlas>(); }

// Defined here because destroying _fonts needs the complete FontFile.
FontAtlas::~FontAtlas() = default;

FontAtlas::FontAtlas() : _texture(std::make_shared<Texture>(kSize, kSize)) {
    _glyphs.reserve(kGlyphRoom);
    _chars.reserve(512);  // a long hint, in a language that takes more words
    _lines.reserve(16);
    for (const char* path : kFontPaths) {
        auto font = std::make_unique<FontFile>();
        std::ifstream in(path, std::ios::binary);
        font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The empty test comes first: stb_truetype reads the header straight from the bytes. A
        // file that cannot be opened ends up here as empty data.
        font->ok = !font->data.empty() &&
                   stbtt_InitFont(&font->info, font->data.data(), stbtt_GetFontOffsetForIndex(font->data.data(), 0)) != 0;
        if (!font->ok) {
            log::Error("[Text] Cannot load font {}: labels using it stay empty", path);
        }
        // A font that failed is kept too, or the faces after it would shift to the wrong index.
        _fonts.push_back(std::move(font));
    }
    _rounded = std::make_shared<Sprite>();
    _rounded->texture = _texture;
    // Needs _rounded to exist, since it sets the sprite's uv and border.
    Reset();
}

bool FontAtlas::HasFont(FontFace face) const { return _fonts.at(static_cast<std::size_t>(face))->ok; }

// Clearing _glyphs invalidates Glyph pointers handed out earlier, so none may be held across a
// call that can get here.
void FontAtlas::Reset() {
    std::uint32_t* px = _texture->Pixels();
    // Clear texels are white with no alpha, so filtering at glyph edges never pulls in black.
    std::fill(px, px + static_cast<std::size_t>(kSize) * kSize, 0x00ffffffu);
    // A 4x4 white block: its centre samples pure white even with linear filtering.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            px[y * kSize + x] = 0xffffffffu;
        }
    }
    const float inv = 1.0f / kSize;
    _whiteUv = {2.0f * inv, 2.0f * inv, 2.0f * inv, 2.0f * inv};
    // The rounded square, anti-aliased by coverage of its quarter circles.
    const int ox = 8;
    const float r = kRoundedSize * 0.5f;
    for (int y = 0; y < kRoundedSize; ++y) {
        for (int x = 0; x < kRoundedSize; ++x) {
            const float dx = std::abs(x + 0.5f - r);
            const float dy = std::abs(y + 0.5f - r);
            const float d = std::sqrt(dx * dx + dy * dy);
            // A ramp one texel wide across the radius: the corner texel has d = 44.5 and gets 0,
            // while one at the middle of the top edge has d = 31.5 and gets nearly 1.
            const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            px[y * kSize + ox + x] = 0x00ffffffu | (static_cast<std::uint32_t>(a * 255.0f + 0.5f) << 24);
        }
    }
    _rounded->uv = {ox * inv, 0.0f, (ox + kRoundedSize) * inv, kRoundedSize * inv};
    // A border of 31 out of 64 leaves the two middle texels to stretch; the four quarter circles
    // become the corners.
    _rounded->border = glm::vec4(r - 1.0f);
    _reservedRows = kRoundedSize + 2;
    _shelf = {0, _reservedRows};
    _shelfHeight = 0;
    _glyphs.clear();
    ++_generation;
    _texture->Touch(0, kSize);
}

// Fills shelves from left to right, with a free texel after each glyph so that filtering does not
// reach its neighbour. With the cursor at {2040, 66} and a shelf 20 high, a glyph 10 wide opens a
// new shelf at {0, 87}. On failure `at` is left unset.
bool FontAtlas::Pack(int w, int h, glm::ivec2& at) {
    if (_shelf.x + w + 1 > kSize) {
        _shelf = {0, _shelf.y + _shelfHeight + 1};
        _shelfHeight = 0;
    }
    if (_shelf.y + h + 1 > kSize || w + 1 > kSize) {
        return false;
    }
    at = _shelf;
    _shelf.x += w + 1;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

// The pointer holds until the next Reset, which a later call may trigger; growth of the table does
// not move entries. Null means that the font did not load or the glyph does not fit even a fresh
// atlas.
const Glyph* FontAtlas::GetGlyph(FontFace face, int pixelSize, char32_t codepoint) {
    const auto key = GlyphKey(face, pixelSize, codepoint);
    if (const auto it = _glyphs.find(key); it != _glyphs.end()) {
        return &it->second;
    }
    FontFile& font = *_fonts.at(static_cast<std::size_t>(face));
    if (!font.ok) {
        return nullptr;
    }
    const int cp = static_cast<int>(codepoint);
    if (codepoint != U'?' && stbtt_FindGlyphIndex(&font.info, cp) == 0) {
        return GetGlyph(face, pixelSize, U'?');
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(pixelSize));
    int advance = 0;
    int lsb = 0;
    stbtt_GetCodepointHMetrics(&font.info, cp, &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&font.info, cp, scale, scale, &x0, &y0, &x1, &y1);
    Glyph glyph;
    glyph.advance = static_cast<float>(advance) * scale;
    const int w = x1 - x0;
    const int h = y1 - y0;
    // A space has no bitmap: it is cached with its advance alone and takes no atlas room.
    if (w > 0 && h > 0) {
        glm::ivec2 at;
        if (!Pack(w, h, at)) {
            log::Warning("[Text] Glyph atlas full: starting it again");
            Reset();
            if (!Pack(w, h, at)) {
                return nullptr;
            }
        }
        std::vector<unsigned char>& bitmap = _bitmap;
        bitmap.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        stbtt_MakeCodepointBitmap(&font.info, bitmap.data(), w, h, w, scale, scale, cp);
        std::uint32_t* px = _texture->Pixels();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t a = bitmap[static_cast<std::size_t>(y * w + x)];
                // White with the coverage as alpha, so the vertex color alone tints the text:
                // coverage 128 gives 0x80ffffff.
                px[(at.y + y) * kSize + at.x + x] = 0x00ffffffu | (a << 24);
            }
        }
        _texture->Touch(at.y, at.y + h);
        const float inv = 1.0f / kSize;
        glyph.offset = {static_cast<float>(x0), static_cast<float>(y0)};
        glyph.size = {static_cast<float>(w), static_cast<float>(h)};
        glyph.uv = {at.x * inv, at.y * inv, (at.x + w) * inv, (at.y + h) * inv};
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

// The huge box is never reached, and the quads are thrown away, but the glyphs still enter the
// atlas. A newline in the text still adds a line.
glm::vec2 FontAtlas::Measure(std::string_view text, FontFace face, int pixelSize) {
    std::vector<GlyphQuad> ignored;
    TextStyle style{.face = face, .pixelSize = pixelSize, .hAlign = HAlign::Left, .vAlign = VAlign::Top, .wrap = false};
    return Layout(text, style, {1e6f, 1e6f}, ignored);
}

glm::vec2 FontAtlas::Layout(std::string_view text, const TextStyle& style, glm::vec2 box, std::vector<GlyphQuad>& out) {
    // A glyph added on a full atlas starts it again, which stales the quads placed before it: lay
    // out once more on the fresh atlas (where the whole text fits unless it alone overflows it).
    const std::size_t start = out.size();
    const std::uint64_t generation = _generation;
    const glm::vec2 size = LayoutOnce(text, style, box, out);
    if (_generation == generation) {
        return size;
    }
    // Drops only this call's quads. Those already in `out` keep their old uv, so a caller that
    // stores them must watch Generation().
    out.resize(start);
    return LayoutOnce(text, style, box, out);
}

void FontAtlas::Draw(DrawList& list, std::string_view text, const TextStyle& style, glm::vec2 boxMin, glm::vec2 boxSize,
                     std::uint32_t color, const glm::ivec4& clip) {
    // Layout appends, so the last text's quads must go first.
    _scratch.clear();
    Layout(text, style, boxSize, _scratch);
    // Whole pixels, so each glyph's texels land on screen pixels one to one.
    const glm::vec2 origin = glm::round(boxMin);
    for (const GlyphQuad& q : _scratch) {
        list.AddRect(origin + q.min, origin + q.max, q.uv, color, _texture.get(), clip);
    }
}

glm::vec2 FontAtlas::LayoutOnce(std::string_view text, const TextStyle& style, glm::vec2 box, std::vector<GlyphQuad>& out) {
    FontFile& font = *_fonts.at(static_cast<std::size_t>(style.face));
    if (!font.ok || style.pixelSize <= 0) {
        return {0.0f, 0.0f};
    }
    // Larger sizes are laid out at 512 px, which bounds the room one glyph can take.
    const int px = std::min(style.pixelSize, 512);
    const float scale = stbtt_ScaleForMappingEmToPixels(&font.info, static_cast<float>(px));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &lineGap);
    // `descent` is negative below the baseline, so subtracting it adds to the height. Rounding
    // keeps baselines whole pixels apart.
    const float lineHeight = std::round((ascent - descent + lineGap) * scale * style.lineSpacing);
    const float ascentPx = std::round(ascent * scale);
    DecodeUtf8Into(text, _chars);
    const std::u32string& chars = _chars;
    // A number shown at a size soon shows its other digits there (a score counting up): they go into
    // the atlas with the first one, before any quad is placed, rather than one by one during play.
    if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })) {
        for (char32_t digit = U'0'; digit <= U'9'; ++digit) {
            GetGlyph(style.face, px, digit);
        }
    }

    // Break into lines: explicit newlines, and at spaces when a word would pass the box's width.
    std::vector<LineSpan>& lines = _lines;
    lines.clear();
    // The pen's step from `c` to `next`, kerning included; `next` 0 means nothing follows.
    const auto advanceOf = [&](char32_t c, char32_t next) {
        const Glyph* g = GetGlyph(style.face, px, c);
        float a = g ? g->advance : 0.0f;
        if (next) {
            a += static_cast<float>(stbtt_GetCodepointKernAdvance(&font.info, static_cast<int>(c), static_cast<int>(next))) *
                 scale;
        }
        return a;
    };
    std::size_t lineBegin = 0;
    float width = 0.0f;
    std::size_t lastSpace = std::u32string::npos;
    float widthAtSpace = 0.0f;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'\n') {
            lines.push_back({lineBegin, i, width});
            lineBegin = i + 1;
            width = 0.0f;
            lastSpace = std::u32string::npos;
            continue;
        }
        const float a = advanceOf(c, i + 1 < chars.size() ? chars[i + 1] : 0);
        if (c == U' ') {
            lastSpace = i;
            // The width before the space, so the space at a break does not push centred or
            // right-aligned lines off.
            widthAtSpace = width;
        }
        // A space never forces a break, and a word with no space before it on its line runs past
        // the box. With 10 px characters and a box of 50, "abc defg" breaks at 'e': the first line
        // is "abc", 30 wide, and 'd' is measured again for the next.
        if (style.wrap && width + a > box.x && lastSpace != std::u32string::npos && c != U' ') {
            lines.push_back({lineBegin, lastSpace, widthAtSpace});
            lineBegin = lastSpace + 1;
            width = 0.0f;
            for (std::size_t k = lineBegin; k < i; ++k) {
                width += advanceOf(chars[k], chars[k + 1]);
            }
            lastSpace = std::u32string::npos;
        }
        width += a;
    }
    // Runs for empty text as well, which therefore measures one line high and 0 wide.
    lines.push_back({lineBegin, chars.size(), width});

    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = box.y;  // y up: the first line's top
    if (style.vAlign == VAlign::Middle) {
        // A block of 40 in a box of 100 has its top at 70 and its bottom at 30; one taller than
        // the box spills equally at both ends.
        top = std::round((box.y + blockHeight) * 0.5f);
    } else if (style.vAlign == VAlign::Bottom) {
        top = blockHeight;
    }
    float blockWidth = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const LineSpan& line = lines[l];
        blockWidth = std::max(blockWidth, line.width);
        float x = 0.0f;
        if (style.hAlign == HAlign::Center) {
            x = std::round((box.x - line.width) * 0.5f);
        } else if (style.hAlign == HAlign::Right) {
            x = std::round(box.x - line.width);
        }
        const float baseline = top - ascentPx - lineHeight * static_cast<float>(l);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = chars[i];
            const Glyph* g = GetGlyph(style.face, px, c);
            if (g && g->size.x > 0.0f) {
                // Only the drawn position is rounded; `x` keeps its fraction, so rounding errors
                // do not add up along the line. The glyph's offset is y down, hence the minus.
                const glm::vec2 topLeft{std::round(x) + g->offset.x, baseline - g->offset.y};
                out.push_back({{topLeft.x, topLeft.y - g->size.y}, {topLeft.x + g->size.x, topLeft.y}, g->uv});
            }
            // Also moves past characters with nothing to draw, such as spaces.
            x += advanceOf(c, i + 1 < line.end ? chars[i + 1] : 0);
        }
    }
    return {blockWidth, blockHeight};
}

}  // namespace engine
