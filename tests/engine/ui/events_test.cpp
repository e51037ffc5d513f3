// Pointer events: their order through a drag and release, who gets them (topmost raycast target,
// groups, masks), buttons, sliders, scroll views, several fingers.
#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/tween.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using uitest::UiFixture;

// Writes each pointer event into a list of short texts, so a test can compare the whole sequence
// at once. The drag entry holds the step since the last event, the end entry the whole way from
// press to release, both along x only.
class Recorder final : public engine::Component,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler,
                       public engine::PointerClickHandler,
                       public engine::BeginDragHandler,
                       public engine::DragHandler,
                       public engine::EndDragHandler {
public:
    std::vector<std::string> log;
    void OnPointerDown(const engine::PointerData&) override { log.push_back("down"); }
    // Tells whether the drag still counts as running at release, which is how the tests see that
    // the release comes before the end of the drag.
    void OnPointerUp(const engine::PointerData& d) override { log.push_back(d.dragging ? "up(dragging)" : "up"); }
    void OnPointerClick(const engine::PointerData&) override { log.push_back("click"); }
    void OnBeginDrag(const engine::PointerData&) override { log.push_back("begin"); }
    void OnDrag(const engine::PointerData& d) override { log.push_back(fmt::format("drag {}", d.delta.x)); }
    void OnEndDrag(const engine::PointerData& d) override {
        log.push_back(fmt::format("end {}", d.position.x - d.pressPosition.x));
    }
};

class EventsTest : public UiFixture {
protected:
    // Adds an Image to the box, because an Image is what a raycast can hit; a bare rect would get
    // no pointer events.
    engine::UiRect& Panel(engine::Node& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size) {
        engine::UiRect& r = Box(parent, name, anchor, size);
        r.GetNode().AddComponent<engine::Image>();
        return r;
    }
    // The callback holds a reference to the caller's counter, so the button must not be clicked
    // once that counter is out of scope.
    engine::Button& MakeButton(engine::Node& parent, const std::string& name, glm::vec2 anchor, int& clicks) {
        engine::UiRect& r = Panel(parent, name, anchor, {300, 150});
        auto& b = r.GetNode().AddComponent<engine::Button>();
        subs.push_back(b.OnClick.Add([&clicks] { ++clicks; }));
        return b;
    }
    std::vector<engine::Subscription> subs;
};

TEST_F(EventsTest, ADragReportsReleaseBeforeItsEndAndItsStepsAddUpToTheGesture) {
    engine::UiRect& box = Panel(*canvasNode, "Box", {0.5f, 0.5f}, {400, 400});
    auto& rec = box.GetNode().AddComponent<Recorder>();
    ui->Layout();
    // Positions are known only after a layout, hence the call to Layout() before this.
    const glm::vec2 at = box.InputPixels();

    engine::Input::InjectPointerDown(at);
    app.Frame();
    engine::Input::InjectPointerMove(at + glm::vec2(30, 0));
    app.Frame();
    EXPECT_TRUE(ui->IsDragging(0));
    engine::Input::InjectPointerMove(at + glm::vec2(50, 0));
    // The second move and the release arrive in the same frame and are still handled one by one,
    // in order.
    engine::Input::InjectPointerUp(at + glm::vec2(50, 0));
    app.Frame();
    // The steps 30 and 20 add up to the 50 reported at the end. The click is sent despite the
    // drag, because the pointer is released over the box it pressed and nothing else claimed the
    // gesture.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down", "begin", "drag 30", "drag 20", "up(dragging)", "click", "end 50"}));

    rec.log.clear();
    Tap(box);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down", "up", "click"})) << "a tap is no drag";

    // With a threshold the drag begins late, and its first step carries the movement so far.
    rec.log.clear();
    ui->SetDragThreshold(10);
    engine::Input::InjectPointerDown(at);
    // 4 pixels stay below the threshold of 10, so nothing is logged for this move. The next one is
    // 15 pixels from the press and starts the drag, and its first step is the full -15, not the
    // -11 since the last move.
    engine::Input::InjectPointerMove(at + glm::vec2(-4, 0));
    engine::Input::InjectPointerMove(at + glm::vec2(-15, 0));
    engine::Input::InjectPointerUp(at + glm::vec2(-15, 0));
    app.Frame();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down", "begin", "drag -15", "up(dragging)", "click", "end -15"}));
}

// A button lies under a larger panel, and the table varies what the panel does. Alpha plays no
// part in hit testing: a group at alpha 0 still blocks while blocksRaycasts is on, and a visible
// one lets the pointer through when it is off.
TEST_F(EventsTest, OnlyTheTopmostBlockingTargetIsHit) {
    struct Case {
        const char* name;
        bool overlay;
        float alpha;
        bool blocks;
        bool raycastTarget;
        int clicks;
    };
    for (const Case& c : {Case{"nothing above", false, 1, true, true, 1},
                          Case{"invisible blocking group", true, 0, true, true, 0},
                          Case{"visible group letting the pointer through", true, 1, false, true, 1},
                          Case{"image that is no raycast target", true, 1, true, false, 1}}) {
        engine::Node& root = canvasNode->AddChild(c.name);
        int clicks = 0;
        engine::Button& under = MakeButton(root, "Under", {0.5f, 0.5f}, clicks);
        if (c.overlay) {
            // Added after the button and therefore above it.
            engine::UiRect& over = Panel(root, "Over", {0.5f, 0.5f}, {600, 600});
            auto& group = over.GetNode().AddComponent<engine::Group>();
            group.SetAlpha(c.alpha);
            group.SetBlocksRaycasts(c.blocks);
            over.GetNode().GetComponent<engine::Image>()->SetRaycastTarget(c.raycastTarget);
        }
        Tap(*under.GetComponent<engine::UiRect>());
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The next case puts its button in the same place, so this one has to be out of the way.
        root.SetActive(false);
    }
}

// A click needs both the button and the group above it to be interactable. The first part runs
// through the four combinations, the second presses the button and releases elsewhere.
TEST_F(EventsTest, ButtonsClickOnlyWhenInteractableAndReleasedOverThemAndShowTheirState) {
    struct Case {
        bool button;
        bool group;
        int clicks;
    };
    for (const Case& c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}, Case{false, false, 0}}) {
        engine::Node& root = canvasNode->AddChild("Root");
        root.AddComponent<engine::Group>().SetInteractable(c.group);
        int clicks = 0;
        engine::Button& b = MakeButton(root, "Button", {0.5f, 0.5f}, clicks);
        b.SetInteractable(c.button);
        Tap(*b.GetComponent<engine::UiRect>());
        EXPECT_EQ(clicks, c.clicks) << "button " << c.button << " group " << c.group;
        // The disabled tint must appear in exactly those cases where the tap did not count.
        EXPECT_EQ(b.GetComponent<engine::Image>()->StateTint() == b.GetLook().disabled, c.clicks == 0);
        engine::Destroy(root);
        // Destroy takes effect at the end of a frame, so one is run before the next button takes
        // the same place.
        app.Frame();
    }

    int clicks = 0;
    engine::Button& b = MakeButton(*canvasNode, "Button", {0.5f, 0.5f}, clicks);
    ui->Layout();
    const glm::vec2 at = b.GetComponent<engine::UiRect>()->InputPixels();
    engine::Input::InjectPointerDown(at);
    app.Frame();
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(b.GetComponent<engine::Image>()->StateTint(), b.GetLook().pressed);
    // The button is 150 units or 75 pixels tall around the middle of the screen, so y = 10 is far
    // outside it.
    engine::Input::InjectPointerMove({at.x, 10});
    engine::Input::InjectPointerUp({at.x, 10});
    app.Frame();
    EXPECT_EQ(clicks, 0) << "released away from the button";
    EXPECT_EQ(b.GetComponent<engine::Image>()->StateTint(), b.GetLook().normal);
}

TEST_F(EventsTest, MasksClipDrawingAndHitsOfTheirChildren) {
    engine::UiRect& view = Panel(*canvasNode, "View", {0.5f, 0.5f}, {400, 400});  // pixels 170..370, 380..580
    view.GetNode().AddComponent<engine::Mask>();
    // Lies below the view's bottom edge with no overlap, to test both culling and hits outside the
    // mask.
    engine::UiRect& outside = Panel(view.GetNode(), "Outside", {0.5f, 0.0f}, {100, 100});
    outside.SetAnchoredPosition({0, -200});
    engine::UiRect& inside = Panel(view.GetNode(), "Inside", {0.5f, 0.5f}, {100, 100});
    engine::UiRect& inner = Panel(inside.GetNode(), "InnerView", {0.5f, 0.5f}, {100, 100});
    inner.GetNode().AddComponent<engine::Mask>();
    engine::UiRect& nested = Panel(inner.GetNode(), "Nested", {1.0f, 0.5f}, {100, 100});
    nested.SetAnchoredPosition({70, 0});  // mostly past the inner view's right edge
    Panel(*canvasNode, "After", {0.0f, 0.0f}, {50, 50});

    engine::DrawList list;
    ui->Draw(list);
    const auto& cmds = list.Commands();
    // Each change of clip rectangle starts a new draw command. A mask clips its children and not
    // its own image, so the view is drawn in the first command and the inner view in the second.
    ASSERT_EQ(cmds.size(), 4u) << "unclipped, clipped by the view, by both, unclipped again";
    EXPECT_LT(cmds[0].clip.z, 0);
    // The clip holds x, y, width and height in pixels: 400 units are 200 pixels here. A negative
    // width, as in the first and last command, means no clipping.
    EXPECT_EQ(cmds[1].clip, glm::ivec4(170, 380, 200, 200));
    // Two quads of 6 indices each make 12; a third quad would mean that "Outside" was drawn.
    EXPECT_EQ(cmds[1].indexCount, 2u * 6u) << "inside and the inner view; the row wholly outside is culled";
    // Nested masks intersect. The inner view is 100 units or 50 pixels wide and centred at 270,
    // 480, so its rectangle starts at 245, 455 and lies wholly within the outer one.
    EXPECT_EQ(cmds[2].clip, glm::ivec4(245, 455, 50, 50));
    EXPECT_LT(cmds[3].clip.z, 0);

    EXPECT_EQ(ui->Raycast(inside.ScreenCenter()), inner.GetNode().GetComponent<engine::Image>()) << "the child is on top";
    EXPECT_EQ(ui->Raycast(outside.ScreenCenter()), nullptr) << "outside the mask: not hit";
    // The point lies on "Nested" but past the inner mask's edge, so that image is skipped and the
    // search goes on to what lies beneath.
    EXPECT_EQ(ui->Raycast(nested.ScreenCenter() + glm::vec2(15, 0)), view.GetNode().GetComponent<engine::Image>())
        << "past the inner mask the view itself is hit";
}

TEST_F(EventsTest, ScrollViewDragsItsContentWithinBoundsAndTakesTheGestureFromButtons) {
    engine::UiRect& view = Panel(*canvasNode, "View", {0.5f, 0.5f}, {600, 400});
    view.GetNode().AddComponent<engine::Mask>();
    auto& scroll = view.GetNode().AddComponent<engine::ScrollView>();
    // Without inertia the list stays where the release left it, so the offsets can be compared
    // exactly.
    scroll.SetInertia(false);
    // The height of 0 is only a start: the ListLayout sizes the content to its rows, 10 x 100 =
    // 1000 units.
    engine::UiRect& content = Box(view.GetNode(), "Content", {0.5f, 1.0f}, {600, 0});
    content.GetNode().AddComponent<engine::ListLayout>();
    scroll.SetContent(&content);
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        MakeButton(content.GetNode(), "Row" + std::to_string(i), {0, 0}, clicks).GetComponent<engine::UiRect>()->SetSizeDelta(
            {0, 100});
    }
    ui->Layout();
    ui->Layout();
    EXPECT_FLOAT_EQ(scroll.MaxOffset(), 1000 - 400);

    auto& row0 = *content.GetNode().Child(0).GetComponent<engine::UiRect>();
    const glm::vec2 at = row0.InputPixels();
    engine::Input::InjectPointerDown(at);
    engine::Input::InjectPointerMove(at - glm::vec2(0, 50));  // up the screen by 50 pixels = 100 units
    // Going back and forth checks that the offset follows the pointer's position: the path is 150
    // pixels long, but only the net 50 count, giving an offset of 100 units.
    engine::Input::InjectPointerMove(at);
    engine::Input::InjectPointerMove(at - glm::vec2(0, 50));
    engine::Input::InjectPointerUp(at - glm::vec2(0, 50));
    app.Frame();
    EXPECT_FLOAT_EQ(scroll.Offset(), 100);
    EXPECT_EQ(clicks, 0) << "the list took the gesture";
    ui->Layout();
    // A row is 50 pixels tall, so its centre starts 25 below the view's top edge and ends 50
    // higher.
    EXPECT_NEAR(row0.ScreenCenter().y, view.WorldCorners()[3].y - 25.0f + 50.0f, 1e-3f) << "row 0 moved up 50 pixels";

    // The position is a fraction of the scroll range, where 1 is the end. 2.0 is held to 1, which
    // is the offset 600.
    scroll.SetPosition(2.0f);
    EXPECT_FLOAT_EQ(scroll.Offset(), 600) << "clamped at the end";
    // Three rows of 100 units remain, less than the view's 400, so there is nothing left to
    // scroll.
    for (int i = 3; i < 10; ++i) {
        content.GetNode().Child(static_cast<std::size_t>(i)).SetActive(false);
    }
    app.Frame();
    EXPECT_FLOAT_EQ(scroll.Offset(), 0) << "the content shrank to fit: back at the start";

    // A tap that wobbles a few pixels still clicks the row (and nudges the list).
    ui->Layout();
    const glm::vec2 row = row0.InputPixels();
    engine::Input::InjectPointerDown(row);
    // Three pixels are too few for the list to take the gesture from the button, unlike the 50
    // above.
    engine::Input::InjectPointerMove(row + glm::vec2(0, 3));
    engine::Input::InjectPointerUp(row + glm::vec2(0, 3));
    app.Frame();
    EXPECT_EQ(clicks, 1);
}

// Values set from code and by pointer both end up within 0 to 1, and listeners hear of a value
// only when it differs from the last one.
TEST_F(EventsTest, SliderClampsItsValueAndReportsOnlyChanges) {
    engine::UiRect& track = Panel(*canvasNode, "Slider", {0.5f, 0.5f}, {800, 60});  // pixels 70..470
    auto& slider = track.GetNode().AddComponent<engine::Slider>();
    auto& fill = track.GetNode().AddChild("Fill").AddComponent<engine::UiRect>();
    fill.Stretch();
    slider.SetFill(&fill);
    std::vector<float> changes;
    auto sub = slider.OnValueChanged.Add([&](float v) { changes.push_back(v); });

    struct Case {
        float in;
        float value;
    };
    // The second case repeats the first and must stay silent. The NaN case becomes 0, a plain
    // clamp being unreliable there because comparisons with NaN are false.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.25f, 0.25f}, Case{-3.0f, 0.0f}, Case{7.0f, 1.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        slider.SetValue(c.in);
        EXPECT_EQ(slider.Value(), c.value) << c.in;
        // The fill shows the value through its right anchor, so at 0.25 it covers a quarter of the
        // track.
        EXPECT_EQ(fill.AnchorMax().x, c.value);
    }
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.0f, 1.0f, 0.0f})) << "repeating a value raises nothing";

    changes.clear();
    ui->Layout();
    // Three quarters along the track is 70 + 0.75 x 400 = pixel 370. The press alone already moves
    // the slider there.
    const glm::vec2 at = track.InputPixels({0.75f, 0.5f});
    engine::Input::InjectPointerDown(at);
    // 600 lies beyond the track's end at 470. The slider keeps following the pointer outside its
    // rect and holds the value at 1.
    engine::Input::InjectPointerMove({600, at.y});  // past the right end
    engine::Input::InjectPointerUp({600, at.y});
    app.Frame();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0], 0.75f, 1e-4f);
    EXPECT_EQ(changes[1], 1.0f);

    slider.SetInteractable(false);
    engine::Input::InjectPointerDown(track.InputPixels({0.1f, 0.5f}));
    app.Frame();
    EXPECT_EQ(slider.Value(), 1.0f) << "not interactable";
}

TEST_F(EventsTest, EachFingerPressesItsOwnButtonUnlessMultiTouchIsOff) {
    int left = 0;
    int right = 0;
    engine::Button& a = MakeButton(*canvasNode, "A", {0.25f, 0.5f}, left);
    engine::Button& b = MakeButton(*canvasNode, "B", {0.75f, 0.5f}, right);
    ui->Layout();
    // With multi-touch on, each button gets one click. With it off, finger 1 came down first and
    // is the one that counts, so the totals are 2 and 1.
    for (const bool multi : {true, false}) {
        engine::Input::SetMultiTouchEnabled(multi);
        const glm::vec2 pa = a.GetComponent<engine::UiRect>()->InputPixels();
        const glm::vec2 pb = b.GetComponent<engine::UiRect>()->InputPixels();
        engine::Input::InjectPointerDown(pa, 1);
        engine::Input::InjectPointerDown(pb, 2);
        app.Frame();
        // The fingers lift in the opposite order to their presses, so a release has to be matched
        // by pointer id and not by order.
        engine::Input::InjectPointerUp(pb, 2);
        engine::Input::InjectPointerUp(pa, 1);
        app.Frame();
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1) << "the second finger is ignored with multi-touch off";
}

// Popups must still open while the game is paused, so the tween has to advance even though the
// time scale is 0.
TEST_F(EventsTest, TweensRunInUnscaledTimeWhileTheGameIsPaused) {
    engine::Node& popup = canvasNode->AddChild("Popup");
    auto& owner = popup.AddComponent<engine::UiRect>();
    int done = 0;
    engine::Time::SetTimeScale(0.0f);
    owner.StartRoutine(engine::TweenScale(popup, glm::vec3(0.0f), glm::vec3(1.0f), 0.25f, engine::EaseOutQuad, [&] { ++done; }));
    EXPECT_EQ(popup.LocalScale(), glm::vec3(0.0f)) << "the first step runs at once";
    app.Frame();
    EXPECT_GT(popup.LocalScale().x, 0.0f);
    EXPECT_LT(popup.LocalScale().x, 1.0f);
    // With the frame before, 21 frames have to cover the 0.25 seconds. The extra ones also show
    // that the finishing callback runs once and the scale stays at its end value.
    app.RunFrames(20);
    EXPECT_EQ(popup.LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(done, 1);
    // The time scale is static, so it is put back for whatever runs next.
    engine::Time::SetTimeScale(1.0f);

    // A popup scaled to nothing is not hit.
    auto& image = popup.AddComponent<engine::Image>();
    // Both raycasts aim at the popup's centre, so the scale alone decides between a miss and a
    // hit.
    popup.SetLocalScale(glm::vec3(0.0f));
    ui->Layout();
    EXPECT_EQ(ui->Raycast(owner.ScreenCenter()), nullptr);
    popup.SetLocalScale(glm::vec3(1.0f));
    ui->Layout();
    EXPECT_EQ(ui->Raycast(owner.ScreenCenter()), &image);
}

}  // namespace
