// Popups: made from their templates (looked up once per type), stacked, closed by their buttons,
// kept across scene loads, and the errors of a missing or wrong template.
#include "game/ui/popups/popups_controller.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/meta_templates.h"
#include "game/meta/speed_up_popup.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/popup_templates.h"
#include "game/ui/popups/quit_popup.h"
#include "game/ui/popups/rate_us_popup.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"
#include "game/ui/popups/video_offer_note.h"

#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/log.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using UI::Popups::BasePopup;
using UI::Popups::OkayPopup;
using UI::Popups::PopupsController;

// The fixture registers no template under this key, so the first Show of it fails; one test then
// registers a template itself and tries again.
class MissingPopup final : public BasePopup {
public:
    // Show finds the template by this key: it is registered as "Popups/" followed by the key, and
    // the error for a missing one names the bare key.
    static constexpr std::string_view PopupKey = "MissingPopup";
};

// Its template is registered, but builds an OkayPopup.
class MislabelledPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "MislabelledPopup";
};

// Counts closes, and closes later than asked, as an override may.
class CountingPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "CountingPopup";
    // Counts the call and then hands on to the base, which does the real closing. Without the base
    // call the popup would stay open and CloseAsync could not be seen to finish.
    void Close() override {
        ++closes;
        BasePopup::Close();
    }
    // Being static it also carries over from one test to the next, so a test sets it to zero
    // before it counts.
    static inline int closes = 0;  // outlives the popup, which goes at the end of its closing frame
};

class PopupsControllerTest : public uitest::UiFixture {
protected:
    // Templates must be registered before a test calls Show, which raises an error for a key it
    // cannot find. The meta templates are needed too, because SpeedUpPopup is among the popups
    // measured below.
    PopupsControllerTest() {
        UI::Popups::RegisterPopupTemplates();
        RegisterMetaTemplates();
        // The lookup by key succeeds here, and the failure comes afterwards, when the built node
        // turns out not to carry a MislabelledPopup. That keeps this case apart from the missing
        // template.
        engine::Resources::RegisterTemplate("Popups/MislabelledPopup", OkayPopup::BuildTemplate);
        engine::Resources::RegisterTemplate("Popups/CountingPopup", [](engine::Node& parent) -> engine::Node& {
            engine::Node& root = parent.AddChild("CountingPopup");
            root.AddComponent<CountingPopup>();
            return root;
        });
    }

    void TapOk(OkayPopup& popup) { Tap(*popup.OkButton()->GetComponent<engine::UiRect>()); }

    // As a member it is set up before the constructor's body runs, so messages logged while the
    // templates are registered are captured as well.
    engine::log::Capture log;
};

TEST_F(PopupsControllerTest, EachShowMakesANewPopupAboveTheLast) {
    PopupsController& host = PopupsController::Instance();
    OkayPopup& first = host.Show<OkayPopup>();
    OkayPopup& second = host.Show<OkayPopup>();

    EXPECT_NE(&first, &second);
    // Index 0 is the bottom of the stack: the first popup sits there and the second follows it as
    // a later sibling.
    EXPECT_EQ(&first.GetNode().Parent()->Child(0), &first.GetNode());
    EXPECT_GT(second.GetNode().SiblingIndex(), first.GetNode().SiblingIndex()) << "drawn above";
    first.Initialize("One", "first");
    second.Initialize("Two", "second");
    EXPECT_EQ(first.TitleLabel()->Text(), "One") << "independent popups";

    // The handles are taken before the tap because a closed popup's memory goes with the frame;
    // afterwards the plain reference `second` must not be used, while a handle can still be asked.
    const engine::Ref<OkayPopup> firstRef = first;
    const engine::Ref<OkayPopup> secondRef = second;
    TapOk(second);  // the top one takes the tap
    app.Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(firstRef);
}

TEST_F(PopupsControllerTest, OkClosesThePopupAndThenRunsTheActionIfThereIsOne) {
    struct Case {
        const char* name;
        bool withAction;
    };
    for (const Case& c : {Case{"with an action", true}, Case{"without one", false}}) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        bool closedFirst = false;
        // Declared before the popup and captured by reference, so the action reads whatever it
        // holds at the time of the tap. It has to be filled before the tap: an empty handle would
        // make closedFirst true whatever the order of closing and action.
        engine::Ref<OkayPopup> shown;
        OkayPopup& popup = c.withAction ? PopupsController::Instance().NoInternetPopup([&] {
            ++clicks;
            closedFirst = !(shown && shown->IsAlive());
        })
                                        : PopupsController::Instance().NoInternetPopup();
        EXPECT_EQ(popup.TitleLabel()->Text(), "CONNECTION ERROR");
        EXPECT_EQ(popup.MessageLabel()->Text(), "NO INTERNET CONNECTION AVAILABLE");
        app.RunFrames(30);  // past the scale-in
        shown = popup;
        TapOk(popup);
        // Either outcome passes: the popup's memory is already gone, or the object is still there
        // but marked as closed.
        EXPECT_FALSE(shown && shown->IsAlive());
        EXPECT_EQ(clicks, c.withAction ? 1 : 0);
        // With no action nothing sets closedFirst, so it stays false and equals withAction; with
        // one it must be true, which proves the popup was closed before the action ran.
        EXPECT_EQ(closedFirst, c.withAction);
        // Lets the closed popup leave the container. Without this frame the second case's popup
        // could still be counted as a child after the loop.
        app.Frame();
    }
    EXPECT_EQ(PopupsController::Instance().PopupsContainer().ChildCount(), 0U);
    EXPECT_EQ(log.Count("", engine::log::Level::Error), 0U);
}

TEST_F(PopupsControllerTest, AMissingTemplateIsRaisedAndNotCachedAndAWrongOneIsATypeError) {
    PopupsController& host = PopupsController::Instance();
    // Written out rather than with EXPECT_THROW so that the message can be compared as well as the
    // type.
    try {
        host.Show<MissingPopup>();
        FAIL() << "no template, no popup";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't load popup MissingPopup");
    }
    // The key gets its template only after the failed Show. If the controller had remembered the
    // failure, the next Show would throw again in spite of this registration.
    engine::Resources::RegisterTemplate("Popups/MissingPopup", [](engine::Node& parent) -> engine::Node& {
        engine::Node& root = parent.AddChild("MissingPopup");
        root.AddComponent<MissingPopup>();
        return root;
    });
    EXPECT_NO_THROW(host.Show<MissingPopup>()) << "the failure was not cached";

    EXPECT_THROW(host.Show<MislabelledPopup>(), std::logic_error);
    // The wrongly built node is removed with the frame, so the count is taken after it. The one
    // child left is the MissingPopup shown successfully above: two Shows built a node, and one
    // node remains.
    app.Frame();
    EXPECT_EQ(host.PopupsContainer().ChildCount(), 1U) << "the wrong instance does not stay on screen";
}

TEST_F(PopupsControllerTest, CloseAsyncClosesThroughCloseOneFrameLater) {
    CountingPopup& popup = PopupsController::Instance().Show<CountingPopup>();
    const engine::Ref<CountingPopup> shown = popup;
    CountingPopup::closes = 0;
    popup.CloseAsync();
    // The request alone must not close the popup; it is still alive here and closed after the
    // single frame that follows.
    EXPECT_TRUE(popup.IsAlive());
    app.Frame();
    EXPECT_FALSE(shown && shown->IsAlive());
    // Exactly one call shows that the delayed close goes through the virtual Close, so an override
    // sees it, and that it is not run twice.
    EXPECT_EQ(CountingPopup::closes, 1);
}

TEST_F(PopupsControllerTest, TheHostAndItsPopupsSurviveSceneLoadsAndASecondHostGoes) {
    // The new scene's builder makes a host of its own, which sets up the clash: one host has
    // survived the load and another arrives with the scene.
    engine::Scenes::Register("Other", 1, [](engine::Scene& scene) { PopupsController::Create(scene); });
    OkayPopup& popup = PopupsController::Instance().Show<OkayPopup>();
    // The address is noted before the load so that the later comparison can tell the surviving
    // host from a replacement.
    PopupsController* host = &PopupsController::Instance();
    engine::Scenes::Load("Other");
    app.RunFrames(2);
    EXPECT_TRUE(popup.IsAlive());
    EXPECT_EQ(&PopupsController::Instance(), host);
    EXPECT_EQ(engine::Scenes::Active().Find("PopupsController"), nullptr) << "the scene's own host destroyed itself";
}

// Every popup window is whole on a portrait and on a landscape screen: one that is too tall for a
// landscape window (the rewards) shrinks to fit, the others keep their size.
template <typename T>
void ExpectWholeOnScreen(engine::App& app, engine::UiSystem& ui, glm::ivec2 size) {
    SCOPED_TRACE(std::string(T::PopupKey) + " on " + std::to_string(size.x) + "x" + std::to_string(size.y));
    T& popup = PopupsController::Instance().Show<T>();
    app.RunFrames(30);  // past the pop-in
    ui.Layout();
    const engine::Node* panel = popup.GetNode().Find("Window/Panel");
    // A failed ASSERT returns from this helper only. The caller goes on with its next popup, and
    // this one is left open.
    ASSERT_NE(panel, nullptr);
    const engine::UiRect& rect = *panel->GetComponent<engine::UiRect>();
    // Two opposite corners are enough for an upright rectangle: if both lie inside the window, so
    // does all between them. On a 540x960 screen each must have x from 0 to 540 and y from 0 to
    // 960.
    for (const glm::vec2 corner : {glm::vec2{0.0f, 0.0f}, glm::vec2{1.0f, 1.0f}}) {
        const glm::vec2 at = rect.InputPixels(corner);
        EXPECT_GE(at.x, 0.0f);
        EXPECT_GE(at.y, 0.0f);
        EXPECT_LE(at.x, static_cast<float>(size.x));
        EXPECT_LE(at.y, static_cast<float>(size.y));
    }
    // Closed and given a frame to go, so that the next popup is measured without this one beneath
    // it.
    popup.Close();
    app.RunFrames(1);
}

TEST_F(PopupsControllerTest, EveryPopupWindowIsWholeOnPortraitAndLandscapeScreens) {
    for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{1280, 720}}) {
        // The size is set before each Show, so the popup is built, animated and laid out for the
        // window it is measured in.
        screen->SetScreenSize(size);
        ExpectWholeOnScreen<OkayPopup>(app, *ui, size);
        ExpectWholeOnScreen<UI::Popups::RetryPopup>(app, *ui, size);
        ExpectWholeOnScreen<UI::Popups::RewardsPopup>(app, *ui, size);
        ExpectWholeOnScreen<UI::Popups::QuitPopup>(app, *ui, size);
        ExpectWholeOnScreen<UI::Popups::RateUsPopup>(app, *ui, size);
        ExpectWholeOnScreen<SpeedUpPopup>(app, *ui, size);
    }
}

// The note under a video offer, in either language and at either window shape, fits its own band
// with clear room between it and the buttons or text above and below.
template <typename T>
void ExpectVideoNoteClear(engine::App& app, engine::UiSystem& ui, const char* above, const char* below) {
    T& popup = PopupsController::Instance().Show<T>();
    app.RunFrames(30);
    engine::Node& panel = *popup.GetNode().Find("Window/Panel");
    engine::Node* found = panel.Find("VideoNote");
    ASSERT_NE(found, nullptr) << T::PopupKey << " offers a video without saying when it cannot play";
    engine::Node& note = *found;
    note.GetComponent<UI::Popups::VideoOfferNote>()->SetEnabled(false);  // both lines on show, whatever the network
    const auto& band = *note.GetComponent<engine::UiRect>();
    for (const char* line : {"NoConnection", "Failed"}) {
        SCOPED_TRACE(line);
        // One line is on show at a time, and the layout runs after the switch, so each text is
        // measured by itself against the band.
        note.Find(line)->SetActive(true);
        ui.Layout();
        const auto& text = *note.Find(line)->GetComponent<engine::Label>();
        EXPECT_LE(text.TextSize().x, band.Size().x);
        EXPECT_LE(text.TextSize().y, band.Size().y);
        note.Find(line)->SetActive(false);
    }
    // Pixels per UI unit, from the band itself.
    const float scale = (band.InputPixels({0.5f, 1.0f}).y - band.InputPixels({0.5f, 0.0f}).y) / band.Size().y;
    const auto& over = *panel.Find(above)->GetComponent<engine::UiRect>();
    const auto& under = *panel.Find(below)->GetComponent<engine::UiRect>();
    // Distance from the upper neighbour's bottom edge to the band's top edge, y growing upwards.
    // Dividing by the scale gives UI units, so one limit serves both window sizes: at a scale of
    // 0.5 a gap of 12 pixels is 24 units and passes, while 8 pixels is 16 units and fails. An
    // overlap gives a negative number and fails too.
    EXPECT_GE((over.InputPixels({0.5f, 0.0f}).y - band.InputPixels({0.5f, 1.0f}).y) / scale, 20.0f) << above;
    EXPECT_GE((band.InputPixels({0.5f, 0.0f}).y - under.InputPixels({0.5f, 1.0f}).y) / scale, 20.0f) << below;
    popup.Close();
    app.RunFrames(1);
}

TEST_F(PopupsControllerTest, TheVideoNoteHasRoomOfItsOwnOnEveryVideoOffer) {
    for (const ELanguage language : {ELanguage::English, ELanguage::Spanish}) {
        // Set before the popups are made, since the length of the text, and with it the room it
        // needs, depends on the language.
        Localisation::LocalizationManager::SetLanguage(language);
        for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{1280, 720}}) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y) +
                         (language == ELanguage::Spanish ? " es" : " en"));
            screen->SetScreenSize(size);
            ExpectVideoNoteClear<UI::Popups::RetryPopup>(app, *ui, "Body", "Yes");
            // The neighbours differ by popup: here the note lies between the video button and the
            // collect button, in the other two between the body text and Yes.
            ExpectVideoNoteClear<UI::Popups::RewardsPopup>(app, *ui, "Video", "Collect");
            ExpectVideoNoteClear<SpeedUpPopup>(app, *ui, "Body", "Yes");
        }
    }
}

}  // namespace
