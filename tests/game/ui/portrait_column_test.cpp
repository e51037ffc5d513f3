// A screen drawn for a portrait window stays as drawn there, and shrinks whole into a landscape one,
// unless it gives an arrangement for wide windows.
#include "game/ui/portrait_column.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A stretched screen on a canvas, in a window each case sizes.
class PortraitColumnTest : public ::testing::Test {
protected:
    PortraitColumnTest() {
        app.AddSubsystem(std::make_unique<engine::UiSystem>());
        screen = &app.AddSubsystem(std::make_unique<engine::NullRenderer>());
        engine::Node& canvas = engine::Scenes::Active().CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        root = &canvas.AddChild("Screen");
        root->AddComponent<engine::UiRect>().Stretch();
    }

    engine::App app{engine::AppOptions{.headless = true}};
    engine::NullRenderer* screen = nullptr;
    engine::Node* root = nullptr;
};

TEST_F(PortraitColumnTest, BoxesStayAsDrawnInPortraitAndFitWholeInLandscape) {
    engine::Node& title = engine::build::Box(*root, "Title", {60, 1770, 760, 1870});
    engine::Node& back = engine::build::Box(*root, "Back", {60, 110, 300, 250});
    engine::Node& backdrop = root->AddChild("Backdrop");  // stretched: follows the window itself
    backdrop.AddComponent<engine::UiRect>().Stretch();
    auto& column = root->AddComponent<UI::PortraitColumn>(glm::vec2{1080.0f, 1920.0f});

    const auto rect = [](engine::Node& n) -> engine::UiRect& { return *n.GetComponent<engine::UiRect>(); };
    struct Case {
        const char* name;
        glm::ivec2 window;
        bool asDrawn;
    };
    // Back to portrait last: a resized window lays the boxes out again.
    for (const Case c :
         {Case{"portrait", {540, 960}, true}, Case{"landscape", {1280, 720}, false}, Case{"portrait again", {540, 960}, true}}) {
        SCOPED_TRACE(c.name);
        screen->SetScreenSize(c.window);
        app.RunFrames(2);
        if (c.asDrawn) {
            EXPECT_EQ(column.Scale(), 1.0f);
            EXPECT_EQ(rect(title).AnchoredPosition(), glm::vec2(60.0f, 1770.0f));
            EXPECT_EQ(title.LocalScale(), glm::vec3(1.0f));
            continue;
        }
        EXPECT_LT(column.Scale(), 1.0f);
        for (engine::Node* box : {&title, &back}) {
            for (const glm::vec2 corner : rect(*box).WorldCorners()) {
                EXPECT_GE(corner.x, 0.0f) << box->Name();
                EXPECT_GE(corner.y, 0.0f) << box->Name();
                EXPECT_LE(corner.x, static_cast<float>(c.window.x)) << box->Name();
                EXPECT_LE(corner.y, static_cast<float>(c.window.y)) << box->Name();
            }
        }
        EXPECT_GT(rect(title).WorldCorners()[0].y, rect(back).WorldCorners()[2].y) << "the title stays above";
        EXPECT_EQ(backdrop.LocalScale(), glm::vec3(1.0f));
    }
}

// With a wide arrangement a landscape window shows it (at full size where it fits, shrunk whole where
// it does not), and a portrait one the portrait drawing.
TEST_F(PortraitColumnTest, AWideArrangementStandsInALandscapeWindow) {
    engine::Node& stage = engine::build::Box(*root, "Stage", {250, 1230, 830, 1750});
    engine::Node& grid = engine::build::Box(*root, "Grid", {60, 300, 1020, 1050});
    auto& column = root->AddComponent<UI::PortraitColumn>(glm::vec2{1080.0f, 1920.0f});
    column.SetWide({1920.0f, 1080.0f}, {{"Stage", {170, 400}}, {"Grid", {880, 200}}});

    const auto rect = [](engine::Node& n) -> engine::UiRect& { return *n.GetComponent<engine::UiRect>(); };
    struct Case {
        const char* name;
        glm::ivec2 window;
        glm::vec2 stageAt;  // where the stage's corner stands, in UI units
        bool fullSize;
    };
    for (const Case c : {Case{"landscape", {1280, 720}, {170, 400}, true}, Case{"nearly square", {1280, 1024}, {}, false},
                         Case{"portrait", {540, 960}, {250, 1230}, true}}) {
        SCOPED_TRACE(c.name);
        screen->SetScreenSize(c.window);
        app.RunFrames(2);
        EXPECT_EQ(column.Scale() == 1.0f, c.fullSize);
        if (c.fullSize) {
            EXPECT_EQ(rect(stage).AnchoredPosition(), c.stageAt);
        }
        const bool sideBySide = c.window.x > c.window.y;
        EXPECT_EQ(rect(grid).WorldCorners()[0].x > rect(stage).WorldCorners()[2].x, sideBySide) << "the grid beside the stage";
        for (const glm::vec2 corner : rect(grid).WorldCorners()) {
            EXPECT_TRUE(corner.x >= 0.0f && corner.y >= 0.0f && corner.x <= static_cast<float>(c.window.x) &&
                        corner.y <= static_cast<float>(c.window.y));
        }
    }
}

}  // namespace
