// What graphics put in the draw list: labels with Spanish text, shrinking and clipping, sliced
// sprites, render textures the right way up, and group transparency.
#include "tests/engine/ui/ui_fixture.h"

#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/ui/group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using uitest::UiFixture;

// The fixture's 540x960 screen shows 0.5 pixels per UI unit, so sizes set on labels and boxes are
// in units while positions and clips in the draw list come out halved, in pixels.
class GraphicsTest : public UiFixture {
protected:
    engine::Label& MakeLabel(const std::string& text, glm::vec2 size) {
        // The box sits centred on the canvas, so a 400x100 label covers 200x50 pixels from (170,
        // 455).
        engine::UiRect& r = Box(*canvasNode, "Label", {0.5f, 0.5f}, size);
        auto& label = r.GetNode().AddComponent<engine::Label>();
        label.SetText(text);
        label.SetFontSize(40);
        return label;
    }
    // Cleared before each redraw, so that counts and vertex indices refer to the latest draw
    // alone.
    engine::DrawList list;
};

TEST_F(GraphicsTest, LabelsDrawSpanishTextAndShrinkOrClipWhatDoesNotFit) {
    // The glyph comparisons mean nothing without the font, so the test stops here if it is absent.
    ASSERT_TRUE(engine::FontAtlas::Get().HasFont(engine::FontFace::Regular));
    // Each accented letter has a glyph of its own, not the '?' that stands in for missing ones.
    engine::Label& label = MakeLabel("?", {400, 100});
    ui->Draw(list);
    ASSERT_EQ(list.QuadCount(), 1u);
    // A copy, because the redraws below replace the list's vertices.
    const glm::vec2 questionUv = list.Vertices()[0].uv;
    for (const char* letter : {"á", "é", "í", "ó", "ú", "ñ", "¿", "¡"}) {
        label.SetText(letter);
        list.Clear();
        ui->Draw(list);
        // Each of these characters takes two bytes in UTF-8, so a single quad also shows that the
        // bytes were read as one character.
        ASSERT_EQ(list.QuadCount(), 1u) << letter;
        EXPECT_NE(list.Vertices()[0].uv, questionUv) << letter;
    }

    label.SetText("¿Jugamos otra partida, señora?");
    // With wrapping off the sentence stays on one line, which gives Clip and Shrink an overflow to
    // deal with.
    label.SetWrap(false);
    list.Clear();
    ui->Draw(list);
    EXPECT_GT(label.TextSize().x, 400.0f) << "one line, wider than its box";
    label.SetOverflow(engine::Overflow::Clip);
    list.Clear();
    ui->Draw(list);
    // The clip is the label's own box in pixels: x = 270 - 100, y = 480 - 25, then 200 wide and 50
    // high.
    EXPECT_EQ(list.Commands().back().clip, glm::ivec4(170, 455, 200, 50));
    label.SetOverflow(engine::Overflow::Shrink);
    list.Clear();
    ui->Draw(list);
    // Shrinking lowers only the size shown; the 40 set on the label is the upper bound. The width
    // may exceed the box by half a unit for rounding.
    EXPECT_LT(label.ShownFontSize(), 40.0f);
    EXPECT_LE(label.TextSize().x, 400.5f);

    label.SetOverflow(engine::Overflow::Spill);
    label.SetWrap(true);
    list.Clear();
    ui->Draw(list);
    // The font size is 40, so a height above 80 needs more than one line.
    EXPECT_GT(label.TextSize().y, 80.0f) << "wrapped onto two lines";
    EXPECT_EQ(list.Commands().size(), 1u) << "text batches from the one atlas";
}

TEST_F(GraphicsTest, ImagesTintFadeWithTheirGroupAndShowRenderTexturesUpright) {
    engine::Node& panel = Box(*canvasNode, "Panel", {0.5f, 0.5f}, {400, 400}).GetNode();
    // The group sits on the panel itself, so it fades the panel's own image as well as the
    // children added below.
    panel.AddComponent<engine::Group>().SetAlpha(0.5f);
    // An image with no sprite draws as one quad, and its parent's place in the tree puts it first,
    // at vertices 0 to 3.
    auto& plain = panel.AddComponent<engine::Image>();
    plain.SetColor({1.0f, 0.0f, 0.0f, 0.8f});
    auto& rounded = Box(panel, "Rounded", {0.5f, 0.5f}, {300, 200}).GetNode().AddComponent<engine::Image>();
    rounded.SetSprite(engine::FontAtlas::Get().RoundedSprite());
    auto picture = std::make_shared<engine::RenderTexture>(64, 64);
    auto& raw = Box(panel, "Picture", {0.5f, 0.5f}, {100, 100}).GetNode().AddComponent<engine::RawImage>();
    raw.SetTexture(picture);

    ui->Draw(list);
    ASSERT_EQ(list.QuadCount(), 1u + 9u + 1u) << "plain, nine slices, picture";
    // 0.8 from the image times 0.5 from the group gives 0.4; the colour channels stay as set.
    EXPECT_EQ(list.Vertices()[0].color, engine::PackColor({1.0f, 0.0f, 0.0f, 0.4f})) << "alpha times the group's";
    const auto& cmds = list.Commands();
    ASSERT_EQ(cmds.size(), 2u) << "atlas quads share a draw; the picture needs its own";
    EXPECT_EQ(cmds[1].texture, picture.get());
    // Eleven quads of four vertices make 44, so the picture, drawn last, starts at 40 and its
    // top-left corner is 43.
    const std::size_t p = list.Vertices().size() - 4;  // bottom-left, bottom-right, top-right, top-left
    EXPECT_EQ(list.Vertices()[p].uv.y, 0.0f) << "a render texture's bottom row is at v = 0";
    EXPECT_EQ(list.Vertices()[p + 3].uv.y, 1.0f);

    // The slices keep the corners' size: the bottom-left slice is as wide as the border shows.
    const float border = engine::FontAtlas::Get().RoundedSprite()->border.x * 0.5f;  // 0.5 pixels per unit
    // Vertices 4 and 5 are the bottom-left and bottom-right of the first slice, right after the
    // plain quad's four, so their distance is that slice's width in pixels.
    EXPECT_NEAR(list.Vertices()[5].position.x - list.Vertices()[4].position.x, border, 1e-3f);

    // Zero alpha on the parent must drop the children's quads too, not just draw them transparent.
    panel.GetComponent<engine::Group>()->SetAlpha(0.0f);
    list.Clear();
    ui->Draw(list);
    EXPECT_EQ(list.QuadCount(), 0u) << "an invisible group draws nothing";
}

// A label keeps its drawn vertices between frames; anything that changes how it shows must show.
TEST_F(GraphicsTest, ALabelRedrawnUnchangedIsTheSameAndAnyChangeShows) {
    engine::Label& label = MakeLabel("Hola", {400, 100});
    auto& group = label.GetNode().AddComponent<engine::Group>();
    // Redraws and returns copies of the positions and colours, so that results of different frames
    // can be compared. Texture coordinates are left out: new text shows through its geometry, as
    // "Adiós" has five letters where "Hola" has four.
    const auto draw = [&] {
        list.Clear();
        ui->Draw(list);
        std::vector<glm::vec2> seen;
        std::vector<std::uint32_t> colors;
        for (const engine::Vertex2D& v : list.Vertices()) {
            seen.push_back(v.position);
            colors.push_back(v.color);
        }
        return std::make_pair(seen, colors);
    };
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes pile up in this order on one label, each compared with the state the previous
    // one left.
    const Change changes[] = {
        {"moved", [&] { label.GetNode().SetLocalPosition(label.GetNode().LocalPosition() + glm::vec3(30, 0, 0)); }},
        {"turned", [&] { label.GetNode().SetLocalEulerAngles({0, 0, 20}); }},
        {"recolored", [&] { label.SetColor({1, 0, 0, 1}); }},
        {"faded by its group", [&] { group.SetAlpha(0.5f); }},
        {"new text", [&] { label.SetText("Adiós"); }},
        {"pivot", [&] { label.GetComponent<engine::UiRect>()->SetPivot({0, 0}); }},
    };
    auto before = draw();
    // Two empty draws would compare equal and make the unchanged check pass for nothing.
    ASSERT_FALSE(before.first.empty());
    for (const Change& c : changes) {
        c.apply();
        const auto after = draw();
        EXPECT_NE(after, before) << c.name;
        // The second draw has no change before it, so the vertices must match exactly, with no
        // tolerance.
        EXPECT_EQ(draw(), after) << c.name << ", drawn again unchanged";
        before = after;
    }
}

}  // namespace
