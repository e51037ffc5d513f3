/*
 * Covers text from bytes to placed glyphs: UTF-8 decoding first, then layout through the shared
 * font atlas. The decoding cases need no app, while the layout tests run in a fixture whose app
 * has to exist before the atlas is used. They lay out short strings through one helper and judge
 * the resulting quads by position, size and atlas coordinates, so nothing is drawn.
 */
#include "engine/render/font.h"

#include "engine/core/app.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
};
// Listed by name: ctest shows a test's parameter beside its name.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

// Decoding is a plain function of its input, so this suite needs no fixture state.
class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, DecodesOrReplacesEachBadByte) { EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().expected); }

// Malformed input costs one U+FFFD and decoding goes on. In badSecondByte the lead byte is
// replaced but the bracket after it is kept as a character. The literal in strayContinuation is
// split because a hex escape takes every hex digit that follows, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8Test,
    ::testing::Values(Utf8Case{"spanish", "¿año?", U"¿año?"}, Utf8Case{"fourBytes", "a\xF0\x9F\x8E\xB5", U"a\U0001F3B5"},
                      Utf8Case{"strayContinuation", "a\x80" "b", U"a\uFFFDb"},
                      Utf8Case{"truncatedAtEnd", "a\xC3", U"a\uFFFD"},
                      Utf8Case{"badSecondByte", "\xC3(", U"\uFFFD("}),
    [](const auto& param) { return std::string(param.param.name); });

// Returns the quads by value and writes the measured text size only when the caller passes a
// pointer for it.
std::vector<GlyphQuad> Lay(std::string_view text, TextStyle style, glm::vec2 box, glm::vec2* size = nullptr) {
    std::vector<GlyphQuad> quads;
    const glm::vec2 s = FontAtlas::Get().Layout(text, style, box, quads);
    if (size) {
        *size = s;
    }
    return quads;
}

class FontAtlasTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};  // owns the atlas
    // FAIL is fatal, so gtest skips the test body and a missing font gives this one message
    // instead of a string of odd layout failures.
    void SetUp() override {
        if (!FontAtlas::Get().HasFont(FontFace::Regular) || !FontAtlas::Get().HasFont(FontFace::Bold)) {
            FAIL() << "DejaVu Sans is missing: scripts/setup installs fonts-dejavu-core";
        }
    }
};

TEST_F(FontAtlasTest, SpanishLettersHaveTheirOwnGlyphsInBothFaces) {
    for (const FontFace face : {FontFace::Regular, FontFace::Bold}) {
        TextStyle style{.face = face, .pixelSize = 24};
        // A glyph is recognised by its place in the atlas. The question mark is laid out in the
        // same face and size as the letters, so a letter that fell back to it would have equal
        // coordinates.
        const glm::vec4 fallback = Lay("?", {.face = face, .pixelSize = 24}, {100, 100}).at(0).uv;
        for (const char* letter : {"á", "é", "í", "ó", "ú", "ñ", "Ñ", "ü", "¿", "¡"}) {
            const auto quads = Lay(letter, style, {100, 100});
            ASSERT_EQ(quads.size(), 1u) << letter;
            EXPECT_NE(quads[0].uv, fallback) << letter << " fell back to '?'";
        }
    }
}

TEST_F(FontAtlasTest, AlignmentPlacesLinesOnWholePixels) {
    const glm::vec2 box{300, 60};
    const auto left = Lay("Canción", {.pixelSize = 20, .hAlign = HAlign::Left}, box);
    const auto centre = Lay("Canción", {.pixelSize = 20, .hAlign = HAlign::Center}, box);
    const auto right = Lay("Canción", {.pixelSize = 20, .hAlign = HAlign::Right}, box);
    ASSERT_FALSE(left.empty());
    // The margins of a few pixels leave room for the blank space a glyph carries at its sides and
    // for rounding to whole pixels.
    EXPECT_LT(left.front().min.x, 3.0f);
    EXPECT_GT(right.back().max.x, box.x - 4.0f);
    EXPECT_LE(right.back().max.x, box.x + 1.0f);
    const float leftGap = centre.front().min.x;
    const float rightGap = box.x - centre.back().max.x;
    EXPECT_NEAR(leftGap, rightGap, 3.0f);
    for (const auto* quads : {&left, &centre, &right}) {
        for (const GlyphQuad& q : *quads) {
            EXPECT_EQ(q.min.x, std::round(q.min.x));
            EXPECT_EQ(q.min.y, std::round(q.min.y));
        }
    }
}

TEST_F(FontAtlasTest, WrapsAtSpacesOnlyWhenAsked) {
    glm::vec2 one;
    glm::vec2 wrapped;
    glm::vec2 unwrapped;
    Lay("uno", {.pixelSize = 20}, {1000, 1000}, &one);
    // A width of 2.2 times the first word has room for two words and the space between them, but
    // not for three.
    Lay("uno dos tres", {.pixelSize = 20, .wrap = true}, {one.x * 2.2f, 1000}, &wrapped);
    Lay("uno dos tres", {.pixelSize = 20, .wrap = false}, {one.x * 2.2f, 1000}, &unwrapped);
    EXPECT_FLOAT_EQ(wrapped.y, one.y * 2.0f) << "'uno dos' then 'tres'";
    EXPECT_LE(wrapped.x, one.x * 2.2f);
    EXPECT_FLOAT_EQ(unwrapped.y, one.y);
    // Without wrapping the line keeps its full length and runs past the box; the reported width is
    // not cut to fit.
    EXPECT_GT(unwrapped.x, one.x * 2.2f);
}

TEST_F(FontAtlasTest, GlyphsAreRasterisedAtTheSizeAsked) {
    const auto small = Lay("Ñ", {.pixelSize = 16}, {200, 200});
    const auto large = Lay("Ñ", {.pixelSize = 64}, {200, 200});
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    const float smallHeight = small[0].max.y - small[0].min.y;
    const float largeHeight = large[0].max.y - large[0].min.y;
    // 64 / 16 gives a ratio of 4; the tolerance is there because bitmap heights are whole pixels.
    EXPECT_NEAR(largeHeight / smallHeight, 4.0f, 0.5f);
    // Each quad covers exactly its bitmap: one texel per pixel.
    const float texels = (large[0].uv.w - large[0].uv.y) * FontAtlas::kSize;
    // The v span times the atlas side gives the glyph's height in texels. Enlarging a smaller
    // cached bitmap would give fewer texels than pixels.
    EXPECT_FLOAT_EQ(texels, largeHeight);
}

}  // namespace
}  // namespace engine
