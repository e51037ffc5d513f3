// The screen stack: opening, back navigation that keeps a screen, closing, and the errors that
// leave the stack as it was.
#include "game/ui/screens_controller.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/resources.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using UI::BaseScreen;
using UI::ScreensController;

// Counts Open calls per type, so a test can tell a reused screen from a new one.
std::map<EScreen, int> opens;

// One class plays every screen, its type passed in by the template. That lets a template
// registered for one type build a screen of another, which the wrong-type test relies on.
class RecordingScreen final : public BaseScreen {
public:
    explicit RecordingScreen(EScreen type) : _type(type) {}
    EScreen Type() const override { return _type; }
    // Only opening is counted. A screen that is hidden and shown again leaves its number
    // unchanged, while a new instance adds one.
    void Open() override { ++opens[_type]; }
    int state = 0;  // set by tests, to see it survive a hide

private:
    EScreen _type;
};

// Shared by the templates below. It returns the new root, which the template has to hand back to
// its caller.
engine::Node& BuildScreen(engine::Node& parent, EScreen type) {
    engine::Node& root = parent.AddChild(std::string(ToString(type)) + "Screen");
    root.AddComponent<RecordingScreen>(type);
    return root;
}

class ScreensControllerTest : public ::testing::Test {
protected:
    ScreensControllerTest() {
        // The map is global and outlives each fixture, so it is emptied before the first screen
        // opens; the main screen's count then starts at 1 in every test.
        opens.clear();
        engine::Resources::RegisterTemplate("Screens/Main", [](engine::Node& p) -> engine::Node& { return BuildScreen(p, EScreen::Main); });
        engine::Resources::RegisterTemplate("Screens/Select", [](engine::Node& p) -> engine::Node& {
            return BuildScreen(p, EScreen::CharacterSelect);
        });
        // Claims to be the leaderboard but builds the main screen.
        engine::Resources::RegisterTemplate("Screens/Mislabelled", [](engine::Node& p) -> engine::Node& {
            return BuildScreen(p, EScreen::Main);
        });
        // This node carries the controller and is also the parent of the screens it builds, so its
        // child count tells how many instances exist, hidden ones included.
        engine::Node& container = engine::Scenes::Active().CreateNode("Screens");
        // LeaderBoard is left out on purpose of the unknown-screen test, and CharacterUnlock
        // points to the template that builds a main screen.
        screens = &container.AddComponent<ScreensController>(
            container, std::vector<UI::ScreenData>{{EScreen::Main, "Screens/Main"},
                                                   {EScreen::CharacterSelect, "Screens/Select"},
                                                   {EScreen::CharacterUnlock, "Screens/Mislabelled"}});
        // Every test starts from a stack of one, the main screen. The templates must be registered
        // by now, because opening builds the screen from its template.
        screens->OpenScreen(EScreen::Main);
        main = screens->CurrentScreenAs<RecordingScreen>();
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    engine::App app{engine::AppOptions{.headless = true}};
    ScreensController* screens = nullptr;
    RecordingScreen* main = nullptr;
    engine::log::Capture log;
};

TEST_F(ScreensControllerTest, BackNavigationKeepsTheScreenAndOpeningItAgainShowsTheSameInstance) {
    // The pointer was fetched in the constructor, where a null would go unnoticed; this stops the
    // test before it is used.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ScreensController::Instance(), screens);

    screens->OpenScreen(EScreen::CharacterSelect);
    auto* select = screens->CurrentScreenAs<RecordingScreen>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->Type(), EScreen::CharacterSelect);
    EXPECT_FALSE(main->GetNode().ActiveSelf()) << "the screen beneath is hidden";
    // A value a fresh instance would not have, since state starts at 0. Finding 7 after the second
    // open shows that the same object came back.
    select->state = 7;

    select->HideScreen();  // the back button
    EXPECT_EQ(screens->CurrentScreen(), main);
    EXPECT_TRUE(main->GetNode().ActiveSelf());
    EXPECT_FALSE(select->GetNode().ActiveSelf());
    EXPECT_TRUE(select->IsAlive()) << "hidden, not destroyed";

    screens->OpenScreen(EScreen::CharacterSelect);
    EXPECT_EQ(screens->CurrentScreen(), select);
    EXPECT_EQ(select->state, 7);
    EXPECT_TRUE(select->GetNode().ActiveSelf());
    EXPECT_FALSE(main->GetNode().ActiveSelf());
    EXPECT_EQ(opens[EScreen::CharacterSelect], 1) << "Open runs once per instance";
    // Main and the select screen: opening the hidden one again puts it back on the stack once.
    EXPECT_EQ(screens->StackSize(), 2U);
}

TEST_F(ScreensControllerTest, ClosingDestroysTheScreenSoTheNextOpenMakesANewOne) {
    screens->OpenScreen(EScreen::CharacterSelect);
    const engine::Ref<BaseScreen> first(screens->CurrentScreen());
    screens->CloseCurrentScreen();
    // The handle must already be empty here, with no frame run since the close.
    EXPECT_FALSE(first);
    EXPECT_EQ(screens->CurrentScreen(), main);
    EXPECT_TRUE(main->GetNode().ActiveSelf());

    screens->OpenScreen(EScreen::CharacterSelect);
    EXPECT_NE(screens->CurrentScreen(), nullptr);
    // The count is what proves a second instance. Comparing addresses would not, as a new object
    // may be placed where the destroyed one was.
    EXPECT_EQ(opens[EScreen::CharacterSelect], 2);
}

TEST_F(ScreensControllerTest, TheLastScreenCanBeNeitherClosedNorHidden) {
    struct Case {
        const char* name;
        bool close;  // else hide
        const char* error;
    };
    const Case cases[] = {{"close", true, "You can't close last screen"}, {"hide", false, "You can't hide last screen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one captured log, so it is cleared to let the count of 1 refer to the
        // current case alone.
        log.Clear();
        if (c.close) {
            screens->CloseCurrentScreen();
        } else {
            screens->HideCurrentScreen();
        }
        EXPECT_EQ(log.Count(c.error, engine::log::Level::Error), 1U);
        EXPECT_EQ(screens->CurrentScreen(), main);
        EXPECT_TRUE(main->IsAlive());
        EXPECT_TRUE(main->GetNode().ActiveSelf());
    }
}

TEST_F(ScreensControllerTest, AnUnknownScreenIsLoggedAndChangesNothing) {
    screens->OpenScreen(EScreen::LeaderBoard);
    // The message names the screen asked for, and the checks below show that main was not hidden
    // before the lookup failed.
    EXPECT_EQ(log.Count("Can't open screen LeaderBoard", engine::log::Level::Error), 1U);
    EXPECT_EQ(screens->StackSize(), 1U);
    EXPECT_EQ(screens->CurrentScreen(), main);
    EXPECT_TRUE(main->GetNode().ActiveSelf());
}

// A double tap on a button that opens the screen already on show must not hide it under itself.
TEST_F(ScreensControllerTest, OpeningTheCurrentScreenAgainKeepsItOnShow) {
    screens->OpenScreen(EScreen::CharacterSelect);
    BaseScreen* select = screens->CurrentScreen();
    screens->OpenScreen(EScreen::CharacterSelect);
    EXPECT_EQ(screens->StackSize(), 2U);
    EXPECT_TRUE(select->GetNode().ActiveSelf());
    // A single step back must reach main. Had the second open pushed the select screen again, the
    // stack would hold three and this would uncover the select screen instead.
    screens->HideCurrentScreen();
    EXPECT_EQ(screens->CurrentScreen(), main);
}

TEST_F(ScreensControllerTest, ATemplateWithoutTheScreenOfItsTypeIsAProgrammingError) {
    // The entry exists and its template builds, but the screen it yields reports Main rather than
    // CharacterUnlock. Unlike an unknown screen, which is only logged, this throws.
    EXPECT_THROW(screens->OpenScreen(EScreen::CharacterUnlock), std::logic_error);
    EXPECT_EQ(screens->CurrentScreen(), main);
    // The rejected instance goes with the frame; counted after it, the container holds main alone.
    app.Frame();
    EXPECT_EQ(engine::Scenes::Active().Find("Screens")->ChildCount(), 1U) << "the wrong instance is gone";
}

}  // namespace
