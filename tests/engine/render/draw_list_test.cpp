#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace engine {
namespace {

TEST(DrawListTest, QuadsMergeUntilTheTextureOrTheClipChanges) {
    Texture a(4, 4);
    Texture b(4, 4);
    const glm::ivec4 clip{10, 10, 50, 50};
    DrawList list;
    const glm::vec4 uv{0, 0, 1, 1};
    list.AddRect({0, 0}, {1, 1}, uv, 0xffffffffu, &a);
    list.AddRect({1, 0}, {2, 1}, uv, 0xff0000ffu, &a);         // same texture, another color: merges
    list.AddRect({2, 0}, {3, 1}, uv, 0xffffffffu, &a, clip);   // clipped: new command
    list.AddRect({3, 0}, {4, 1}, uv, 0xffffffffu, &b, clip);   // other texture: new command
    list.AddRect({4, 0}, {5, 1}, uv, 0xffffffffu, &a);         // back to the first: not merged across

    ASSERT_EQ(list.Commands().size(), 4u);
    EXPECT_EQ(list.Commands()[0].indexCount, 12u);
    EXPECT_EQ(list.Commands()[1].firstIndex, 12u);
    EXPECT_EQ(list.Commands()[1].clip, clip);
    EXPECT_EQ(list.Commands()[2].texture, &b);
    EXPECT_EQ(list.Commands()[3].clip, DrawList::kNoClip);
    EXPECT_EQ(list.QuadCount(), 5u);
    // Indices point at the quad's own four vertices.
    EXPECT_EQ(list.Indices()[6], 4u);
    EXPECT_EQ(list.Indices()[11], 7u);

    list.Clear();
    EXPECT_TRUE(list.Commands().empty());
    EXPECT_EQ(list.QuadCount(), 0u);
}

TEST(DrawListTest, RectCornersRunCounterClockwiseFromBottomLeftWithVZeroAtTheTop) {
    Texture t(4, 4);
    DrawList list;
    list.AddRect({10, 20}, {30, 60}, {0.25f, 0.5f, 0.75f, 1.0f}, 0x11223344u, &t);
    const auto& v = list.Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, glm::vec2(10, 20));
    EXPECT_EQ(v[0].uv, glm::vec2(0.25f, 1.0f)) << "bottom-left samples the bottom (v1)";
    EXPECT_EQ(v[2].position, glm::vec2(30, 60));
    EXPECT_EQ(v[2].uv, glm::vec2(0.75f, 0.5f));
    EXPECT_EQ(v[3].color, 0x11223344u);
}

// A 64x64 sprite with 16-texel borders.
struct SlicedCase {
    const char* name;
    glm::vec2 size;
    float borderScale;
    std::size_t quads;
    float leftEdge;  // x where the left border ends
};
// Listed by name: ctest shows a test's parameter beside its name.
void PrintTo(const SlicedCase& c, std::ostream* os) { *os << c.name; }

class DrawListSlicedTest : public ::testing::TestWithParam<SlicedCase> {};

TEST_P(DrawListSlicedTest, BordersKeepTheirSizeAndShrinkToFit) {
    const SlicedCase& c = GetParam();
    auto texture = std::make_shared<Texture>(64, 64);
    Sprite sprite{.texture = texture, .uv = {0, 0, 1, 1}, .border = glm::vec4(16.0f)};
    DrawList list;
    list.AddSliced(sprite, {0, 0}, c.size, c.borderScale, 0xffffffffu);
    EXPECT_EQ(list.QuadCount(), c.quads);
    EXPECT_EQ(list.Commands().size(), 1u);
    // The first quad is the bottom-left corner: it ends at the border and samples 16 texels of it.
    const auto& v = list.Vertices();
    EXPECT_FLOAT_EQ(v[1].position.x, c.leftEdge);
    EXPECT_FLOAT_EQ(v[1].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(v[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(v[3].uv.y, 0.75f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawListSlicedTest,
                         ::testing::Values(SlicedCase{"wide", {200, 100}, 1.0f, 9, 16.0f},
                                           SlicedCase{"scaled", {200, 100}, 2.0f, 9, 32.0f},
                                           // 40 wide cannot hold two 32-pixel borders: they shrink to 20
                                           // and the middle column vanishes.
                                           SlicedCase{"narrow", {40, 100}, 2.0f, 6, 20.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DrawListTest, ASpriteWithoutBorderIsOneQuadOfItsUv) {
    auto texture = std::make_shared<Texture>(8, 8);
    Sprite sprite{.texture = texture, .uv = {0.5f, 0.0f, 1.0f, 0.5f}};
    DrawList list;
    list.AddSliced(sprite, {0, 0}, {10, 10}, 1.0f, 0xffffffffu);
    ASSERT_EQ(list.QuadCount(), 1u);
    EXPECT_EQ(list.Vertices()[0].uv, glm::vec2(0.5f, 0.5f));
}

}  // namespace
}  // namespace engine
