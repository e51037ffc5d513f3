// The consent popup (once by itself, its answers, learn more), the settings switches, the rating
// prompt's events, and the keyboard: Escape and Enter on the top popup.
#include "support/contrast.h"
#include "tests/game/ui/end_of_game_rig.h"

#include "game/meta/character_unlock_screen.h"
#include "game/ui/keyboard_navigation.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/rate_us_popup.h"
#include "game/ui/popups/settings_popup.h"
#include "game/ui/toggle_button.h"
#include "platform/device/open_url.h"

#include "engine/ui/image.h"

#include <cmath>

#include <string>
#include <vector>

namespace {

using PlayerSavesResource::EAppTrackingStatus;
using PlayerSavesResource::PlayerData;
using UI::Popups::AdExperiencePopup;
using UI::Popups::PopupsController;

// A closed popup's memory goes at the end of the frame: ask through a handle, not the object.
template <class T>
bool Alive(const engine::Ref<T>& popup) {
    // The handle is tested first, so a popup whose memory has gone is never touched. One that is
    // closed but still in memory also counts as not alive.
    return popup && popup->IsAlive();
}

class SettingsPopupsTest : public end_of_game::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        // Records each address in place of opening it, and reports success to the caller. The rig
        // is set up first, then the launcher is replaced.
        platform::device::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The launcher holds a pointer to this fixture, so it is taken out before the fixture
        // goes; left in place, a later call would write to a destroyed object.
        platform::device::SetUrlLauncher({});
        Rig::TearDown();
    }

    // Never cleared within a test, so sizes and comparisons cover all addresses opened since its
    // start.
    std::vector<std::string> opened;
};

TEST_F(SettingsPopupsTest, ConsentShowsByItselfOnceAcrossStarts) {
    EXPECT_TRUE(AdExperiencePopup::ShowOnce());
    Frames(1);
    AdExperiencePopup* popup = Popup<AdExperiencePopup>();
    ASSERT_NE(popup, nullptr);
    // The flag, counter and time are checked while the popup is still unanswered: being shown is
    // what counts, not the answer.
    EXPECT_TRUE(PlayerData::WasAdExperiencePopupShown());
    EXPECT_EQ(PlayerData::AdExperiencePopupShownCounter(), 1);
    EXPECT_GT(PlayerData::LastAdExperiencePopupShown().time_since_epoch().count(), 0);

    // Used directly here, with no node and no injected key: Back is called by hand and returns
    // whether something took it.
    UI::KeyboardNavigation keys;
    EXPECT_TRUE(keys.Back()) << "Escape closes it without an answer";
    Frames(1);
    EXPECT_EQ(Popup<AdExperiencePopup>(), nullptr);
    // Backing out is not a refusal: the permission stays None, distinct from Deny.
    EXPECT_EQ(PlayerData::AppTrackingPermission(), EAppTrackingStatus::None);

    // The next start reads the same preference store.
    engine::Prefs::Close();
    // Reopening the same file makes the store read back what was saved, so the refusal to show
    // again rests on written data and not on values held in memory.
    engine::Prefs::Open(_dir / "prefs.json");
    EXPECT_FALSE(AdExperiencePopup::ShowOnce());
    Frames(1);
    EXPECT_EQ(Popup<AdExperiencePopup>(), nullptr);
    // Still 1 from the first start, so the refused call counted nothing.
    EXPECT_EQ(PlayerData::AdExperiencePopupShownCounter(), 1);
}

TEST_F(SettingsPopupsTest, ConsentAnswersAreStoredAndReported) {
    struct Case {
        bool agree;
        EAppTrackingStatus stored;
        const char* report;
    };
    for (const Case c : {Case{true, EAppTrackingStatus::Allow, "PersonalizedAds Allowed:True"},
                         Case{false, EAppTrackingStatus::Deny, "PersonalizedAds Allowed:False"}}) {
        // Show is called directly because ShowOnce would refuse the second case, the popup having
        // been shown in the first.
        auto& popup = PopupsController::Instance().Show<AdExperiencePopup>();
        const engine::Ref<AdExperiencePopup> shown = popup;
        Frames(1);
        Tap(*popup.LearnMoreButton());
        EXPECT_TRUE(Alive(shown)) << "learn more keeps the popup";
        // Stops the test before back() is called, which is undefined on an empty vector.
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), engine::Settings::GetString(AdExperiencePopup::kPrivacyPageSetting));

        Tap(c.agree ? *popup.AgreeButton() : *popup.DenyButton());
        EXPECT_FALSE(Alive(shown));
        EXPECT_EQ(PlayerData::AppTrackingPermission(), c.stored);
        // The log is shared by both cases, but the two reports end differently, so the first
        // cannot satisfy the check for the second.
        EXPECT_TRUE(log.Contains(c.report)) << c.report;
    }
}

using pt::test::Contrast;

TEST_F(SettingsPopupsTest, SettingsSwitchesStoreAndLinksOpenTheirPages) {
    auto& settings = PopupsController::Instance().Show<UI::Popups::SettingsPopup>();
    // Changed when the popup already exists. After the frame the switch has to match the store,
    // whatever it showed when it was made.
    PlayerData::SetEnabledVibrations(false);
    Frames(1);
    // The state in words as well as colour: the text of the one state line shown.
    const auto said = [](const UI::ToggleButton* toggle) {
        // The texts of all active state lines are joined, so the comparison also checks that just
        // one is on show: both would give "OnOff" and neither an empty string.
        std::string shown;
        for (const char* state : {"On", "Off"}) {
            const engine::Node* line = toggle->GetNode().Find(state);
            if (line != nullptr && line->ActiveSelf()) shown += line->GetComponent<engine::Label>()->Text();
        }
        return shown;
    };
    EXPECT_TRUE(settings.SoundButton()->IsActive()) << "stored state shown";
    EXPECT_FALSE(settings.VibrationButton()->IsActive());
    EXPECT_EQ(said(settings.SoundButton()), "On");
    EXPECT_EQ(said(settings.VibrationButton()), "Off");

    // The caption and the state's word read on the face of either state (the faces differ per switch).
    const auto expectLegible = [](const UI::ToggleButton* toggle, const char* state) {
        // Reads the face as it is now, so the state passed in has to be the one on show. That is
        // why the check is repeated after each tap, when the face has changed.
        const engine::Color face = toggle->GetComponent<engine::Image>()->GetColor();
        for (const char* text : {"Caption", state}) {
            EXPECT_GE(Contrast(toggle->GetNode().Find(text)->GetComponent<engine::Label>()->GetColor(), face), 4.5f)
                << text << " on the " << toggle->GetNode().Name() << " switch's " << state << " face";
        }
    };
    expectLegible(settings.SoundButton(), "On");
    expectLegible(settings.VibrationButton(), "Off");

    // Each switch starts in a different state, sound on and vibration off, so one tap on each
    // covers both directions.
    Tap(*settings.SoundButton()->GetComponent<engine::Button>());
    EXPECT_FALSE(PlayerData::EnabledSound());
    EXPECT_EQ(said(settings.SoundButton()), "Off");
    expectLegible(settings.SoundButton(), "Off");
    Tap(*settings.VibrationButton()->GetComponent<engine::Button>());
    EXPECT_TRUE(PlayerData::EnabledVibrations());
    EXPECT_EQ(said(settings.VibrationButton()), "On");
    expectLegible(settings.VibrationButton(), "On");

    settings.TermsAndServices();
    settings.PrivacyPolicy();
    settings.Privacy();
    // Compares the whole list, so it also fixes the order and shows that each link opened one page
    // and no more.
    EXPECT_EQ(opened, (std::vector<std::string>{engine::Settings::GetString("termsOfUseUrl"),
                                                engine::Settings::GetString("privacyPolicyUrl"),
                                                engine::Settings::GetString("analyticsDataUrl")}));
    EXPECT_TRUE(log.Contains("[DataPrivacy] privacy url "));

    engine::Settings::ApplyOverrides(std::vector<std::string>{"analyticsDataUrl="});
    settings.Privacy();
    EXPECT_TRUE(log.Contains("Failed to get data privacy page URL: "));
    EXPECT_EQ(opened.size(), 3u) << "nothing opens";

    engine::Settings::ApplyOverrides(std::vector<std::string>{"termsOfUseUrl=file:///etc/passwd"});
    settings.TermsAndServices();
    // The launcher would have recorded any address it was given, so an unchanged count of 3 shows
    // the refusal comes before the launcher is reached.
    EXPECT_EQ(opened.size(), 3u) << "a page that is not http(s) is refused";

    Tap(*settings.AdsPrivacyButton());
    EXPECT_NE(Popup<AdExperiencePopup>(), nullptr);
}

TEST_F(SettingsPopupsTest, EscapeAndEnterPressTheTopPopupsButtons) {
    // The order matters: the rating prompt is shown second and is therefore the top popup, the one
    // the first key press must reach.
    auto& below = PopupsController::Instance().Show<UI::Popups::OkayPopup>();
    auto& rate = PopupsController::Instance().Show<UI::Popups::RateUsPopup>();
    const engine::Ref<UI::Popups::OkayPopup> belowRef = below;
    const engine::Ref<UI::Popups::RateUsPopup> rateRef = rate;
    int yes = 0;
    int no = 0;
    rate.Initialize([&yes] { ++yes; });
    // The returned subscription is kept in a named local, so it lasts through both key presses.
    engine::Subscription onNo = rate.OnNoButtonPressedEvent.Add([&no] { ++no; });
    // Placed on a node in the scene so that it runs with the frames and picks up injected keys by
    // itself.
    engine::Scenes::Active().CreateNode("Keys").AddComponent<UI::KeyboardNavigation>();
    Frames(1);

    engine::Input::InjectKeyPress(engine::Key::Escape);
    Frames(2);
    EXPECT_FALSE(Alive(rateRef)) << "the top popup backs out";
    // Escape counts as the No button: its event fires once, and the Yes action does not run.
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 0);
    EXPECT_TRUE(Alive(belowRef)) << "one popup per press";

    // With the prompt gone the OK popup is on top, so the same component now acts on that one.
    engine::Input::InjectKeyPress(engine::Key::Enter);
    Frames(2);
    EXPECT_FALSE(Alive(belowRef)) << "Enter presses OK";
}

TEST_F(SettingsPopupsTest, TheRatingPromptIsMarkedShownAndYesOpensTheStorePage) {
    CharacterUnlockScreen::ShowRateUsPrompt();
    Frames(1);
    auto* rate = Popup<UI::Popups::RateUsPopup>();
    ASSERT_NE(rate, nullptr);
    // Set by showing the prompt, before any button is pressed, so an ignored prompt counts as
    // asked too.
    EXPECT_TRUE(PlayerData::WasRateUsPopupShown()) << "never asked twice";
    Tap(*rate->YesButton());
    EXPECT_EQ(Popup<UI::Popups::RateUsPopup>(), nullptr);
    // Yes both closes the prompt and opens exactly one page, the address taken from the settings.
    EXPECT_EQ(opened, std::vector<std::string>{engine::Settings::GetString("storePageUrl")});
}

}  // namespace
