// Rectangle layout: anchors, pivots, sizes and offsets at two window shapes; the canvas scale by
// window size; moving and reparenting nodes; lists and the safe area.
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/list_layout.h"
#include "engine/ui/safe_area_rect.h"

#include <cctype>
#include <ostream>

namespace {

using uitest::UiFixture;

// Screen rectangle (x, y from the bottom-left, width, height) in pixels.
glm::vec4 ScreenRect(const engine::UiRect& r) {
    const auto c = r.WorldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void ExpectRect(const glm::vec4& got, const glm::vec4& want, const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], 0.01f) << what << " component " << i;
    }
}

struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec4 portrait;   // at 540x960 (half the reference: 0.5 pixels per unit)
    glm::vec4 landscape;  // at 1920x1080 (match 0.5: 1 pixel per unit, a wider canvas)
};
// Listed by name: ctest shows a test's parameter beside its name.
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class AnchorLayout : public UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorLayout, PlacesTheRectangleInItsParentAtBothWindowShapes) {
    const AnchorCase& c = GetParam();
    auto& rect = canvasNode->AddChild("Box").AddComponent<engine::UiRect>();
    rect.SetAnchors(c.anchorMin, c.anchorMax);
    rect.SetPivot(c.pivot);
    rect.SetAnchoredPosition(c.position);
    rect.SetSizeDelta(c.sizeDelta);

    ui->Layout();
    ExpectRect(ScreenRect(rect), c.portrait, std::string(c.name) + " portrait");
    screen->SetScreenSize({1920, 1080});
    ui->Layout();
    ExpectRect(ScreenRect(rect), c.landscape, std::string(c.name) + " landscape");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorLayout,
    ::testing::Values(
        AnchorCase{"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}, {0, 0, 1920, 1080}},
        AnchorCase{"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, 10}, {-40, -60},
                   {5, 20, 520, 930}, {10, 40, 1880, 1020}},
        AnchorCase{"top-right corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100},
                   {440, 910, 100, 50}, {1720, 980, 200, 100}},
        AnchorCase{"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {220, 455, 100, 50}, {860, 490, 200, 100}},
        AnchorCase{"pivot at bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100},
                   {270, 480, 100, 50}, {960, 540, 200, 100}},
        AnchorCase{"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 150},
                   {0, 25, 540, 75}, {0, 50, 1920, 150}},
        AnchorCase{"horizontal pair right of view", {1, 0}, {2, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
                   {540, 0, 540, 960}, {1920, 0, 1920, 1080}}),
    [](const auto& param) {
        std::string n = param.param.name;
        for (char& ch : n) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return n;
    });

TEST_F(UiFixture, ChildrenLayOutInsideTheirParentsRectangleAndTurnAndScaleAboutTheirPivot) {
    engine::UiRect& panel = Box(*canvasNode, "Panel", {0.5f, 0.5f}, {400, 400});
    engine::UiRect& inner = panel.GetNode().AddChild("Inner").AddComponent<engine::UiRect>();
    inner.Stretch({20, 20, 20, 20});
    ui->Layout();
    ExpectRect(ScreenRect(inner), {180, 390, 180, 180}, "inset in the panel");

    panel.GetNode().SetLocalScale({0.5f, 0.5f, 1.0f});
    ui->Layout();
    ExpectRect(ScreenRect(inner), {225, 435, 90, 90}, "scaled about the panel's centre");

    panel.GetNode().SetLocalScale(glm::vec3(1.0f));
    panel.GetNode().SetLocalEulerAngles({0, 0, 90});
    ui->Layout();
    const auto c = inner.WorldCorners();
    EXPECT_NEAR(c[0].x, 360.0f, 0.01f) << "the bottom-left corner turned to the bottom-right";
    EXPECT_NEAR(c[0].y, 390.0f, 0.01f);
}

TEST_F(UiFixture, ScaleFollowsTheWindowAndReachesInput) {
    struct Case {
        glm::ivec2 screen;
        float match;
        float scale;
    };
    for (const Case& c : {Case{{540, 960}, 0.5f, 0.5f}, Case{{1080, 1920}, 0.0f, 1.0f}, Case{{1080, 960}, 0.0f, 1.0f},
                          Case{{1080, 960}, 1.0f, 0.5f}, Case{{1080, 960}, 0.5f, 0.70710678f}}) {
        screen->SetScreenSize(c.screen);
        canvas->SetMatch(c.match);
        EXPECT_NEAR(canvas->Scale(), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
        EXPECT_NEAR(canvas->Size().x * c.scale, static_cast<float>(c.screen.x), 1e-2f);
    }
    // The input phase converts pointers with the canvas's scale: a tap at the window's centre is
    // at the centre of the canvas in UI units.
    screen->SetScreenSize({1080, 960});
    canvas->SetMatch(1.0f);
    engine::Input::InjectPointerDown({540, 480});
    app.Frame();
    EXPECT_NEAR(engine::Input::PointerUi().x, canvas->Size().x * 0.5f, 1e-3f);
    EXPECT_NEAR(engine::Input::PointerUi().y, 960.0f, 1e-3f);
}

TEST_F(UiFixture, MovingTheNodeMovesTheRectangleAndAReparentKeepsItsPlaceOnScreen) {
    engine::UiRect& left = Box(*canvasNode, "Left", {0.25f, 0.5f}, {100, 100});
    engine::UiRect& right = Box(*canvasNode, "Right", {0.75f, 0.5f}, {100, 100});
    left.SetPivot(glm::vec2(0.5f));  // local positions count from the parent's pivot: slots' centres
    right.SetPivot(glm::vec2(0.5f));
    engine::UiRect& card = Box(left.GetNode(), "Card", {0.5f, 0.5f}, {80, 120});
    ui->Layout();
    EXPECT_EQ(card.ScreenCenter(), left.ScreenCenter());

    // A slide sets the local position; layout takes it as the new place.
    card.GetNode().SetLocalPosition({40, 0, 0});
    ui->Layout();
    EXPECT_NEAR(card.ScreenCenter().x, left.ScreenCenter().x + 20.0f, 1e-3f);
    EXPECT_EQ(card.AnchoredPosition(), glm::vec2(40, 0));

    const glm::vec2 before = card.ScreenCenter();
    card.GetNode().SetParent(&right.GetNode(), true);
    ui->Layout();
    EXPECT_NEAR(card.ScreenCenter().x, before.x, 1e-3f) << "kept its place under the new parent";
    EXPECT_NEAR(card.ScreenCenter().y, before.y, 1e-3f);

    card.GetNode().SetLocalPosition(glm::vec3(0.0f));
    ui->Layout();
    EXPECT_EQ(card.ScreenCenter(), right.ScreenCenter()) << "at rest in the new slot";

    // The anchors moving (a frame sliding between horizontal anchor pairs) carry the node along.
    card.SetAnchors({1, 0.5f}, {1, 0.5f});
    ui->Layout();
    EXPECT_NEAR(card.ScreenCenter().x, right.WorldCorners()[1].x, 1e-3f);
}

TEST_F(UiFixture, ListLayoutStacksActiveRowsFromTheTopAndFitsItsHeight) {
    engine::UiRect& content = Box(*canvasNode, "Content", {0.5f, 1.0f}, {600, 0});
    auto& list = content.GetNode().AddComponent<engine::ListLayout>();
    list.SetSpacing(10);
    list.SetPadding({5, 20, 5, 20});
    for (int i = 0; i < 4; ++i) {
        Box(content.GetNode(), "Row" + std::to_string(i), {0, 0}, {0, 100});
    }
    content.GetNode().Child(2).SetActive(false);
    ui->Layout();
    EXPECT_FLOAT_EQ(content.Size().y, 20 + 3 * 100 + 2 * 10 + 20) << "three active rows";
    const auto& row3 = *content.GetNode().Child(3).GetComponent<engine::UiRect>();
    const float top = content.WorldCorners()[3].y;
    EXPECT_FLOAT_EQ(top - row3.WorldCorners()[3].y, (20 + 2 * 110) * 0.5f) << "the hidden row leaves no gap";
    EXPECT_FLOAT_EQ(row3.Size().x, 590);

    list.SetColumns(2);
    ui->Layout();
    EXPECT_FLOAT_EQ(content.Size().y, 20 + 2 * 100 + 10 + 20);
    EXPECT_FLOAT_EQ(row3.Size().x, (590 - 10) / 2.0f);
}

TEST_F(UiFixture, SafeAreaRectFollowsTheScreensSafeArea) {
    auto& rect = canvasNode->AddChild("Safe").AddComponent<engine::UiRect>();
    canvasNode->Child(0).AddComponent<engine::SafeAreaRect>();
    ui->Layout();
    ExpectRect(ScreenRect(rect), {0, 0, 540, 960}, "whole screen");
    // A notch of 40 pixels at the top and a bar of 20 at the bottom (y counted from the top).
    screen->SetSafeAreaOverride(glm::vec4(0, 40, 540, 900));
    ui->Layout();
    ExpectRect(ScreenRect(rect), {0, 20, 540, 900}, "clear of notch and bar");
}

}  // namespace

// Counts the layout passes that reach it.
class PassCounter final : public engine::UiPart {
public:
    PassCounter() : UiPart(Kind::Other) {}
    int passes = 0;

protected:
    void PostLayout(const engine::UiContext& /*self*/) override { ++passes; }
};

TEST_F(UiFixture, AFrameLaysTheTreeOutOnceEvenWithPointerEvents) {
    engine::UiRect& panel = Box(*canvasNode, "Panel", {0.5f, 0.5f}, {400, 200});
    auto& counter = panel.GetNode().AddComponent<PassCounter>();
    app.Frame();
    counter.passes = 0;
    app.Frame();
    EXPECT_EQ(counter.passes, 1) << "a quiet frame";
    counter.passes = 0;
    const glm::vec2 at = panel.InputPixels();
    engine::Input::InjectPointerDown(at);  // no handler ran: the events hit last frame's layout
    engine::Input::InjectPointerUp(at);
    app.Frame();
    EXPECT_EQ(counter.passes, 1) << "events with no handler";
}
