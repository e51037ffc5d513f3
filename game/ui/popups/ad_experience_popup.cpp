/*
 * Builds the consent popup, wires its buttons and passes the player's choice on. BuildTemplate
 * creates the widgets of two pages, partly in the same places, and Awake decides which of them are
 * visible. Agree and deny both end in Answer, which informs the services and the saves before
 * closing; continue closes without an answer. ShowOnce is the automatic way in, guarded by a saved
 * flag.
 */
#include "game/ui/popups/ad_experience_popup.h"
#include "engine/core/wall_clock.h"

#include "game/saves/player_data.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/palette.h"
#include "game/ui/link_button.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"
#include "game/ui/popups/popups_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"

#include <chrono>

namespace UI::Popups {

namespace build = engine::build;
using PlayerSavesResource::EAppTrackingStatus;
using PlayerSavesResource::PlayerData;

AdExperiencePopup::AdExperiencePopup(const Parts& parts)
    : _agreeBtn(parts.agreeBtn),
      _denyBtn(parts.denyBtn),
      _continueBtn(parts.continueBtn),
      _learnMoreBtn(parts.learnMoreBtn),
      _adText1(parts.AdText1),
      _adText2(parts.AdText2),
      _adText3(parts.AdText3),
      _adText4(parts.AdText4) {}

// Boxes are left, bottom, right and top edges within the parent, y growing upwards: the title at
// 860 to 950 sits near the top of the 990 high panel. The component is added last because its
// constructor needs references to the finished widgets.
engine::Node& AdExperiencePopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {900.0f, 990.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {40, 860, 860, 950}, EPhrase::PersonalizeYourAdExperience, "Personalize your ads", 60.0f,
               Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {400, 832, 500, 844}), 6.0f, Palette::kCoral);
    engine::Node& well = build::Box(panel, "Texts", {50, 470, 850, 800});
    build::Rounded(well, 40.0f, Palette::kWell);
    // Texts 1 and 2 share this box and texts 3 and 4 the one below, so just one of each pair may
    // be active or they are drawn over each other.
    engine::Label& text1 = PhraseText(well, "AdText1", {30, 180, 770, 300}, EPhrase::AdExperienceText1,
                                      "Ads keep Pocket Trio free for everyone.", 40.0f, Palette::kInk);
    engine::Label& text2 = PhraseText(well, "AdText2", {30, 180, 770, 300}, EPhrase::AdExperienceText2,
                                      "If you agree, our ad partners may use data from your device to show you ads you'll like.", 36.0f,
                                      Palette::kMuted);
    engine::Label& text3 = PhraseText(well, "AdText3", {30, 30, 770, 170}, EPhrase::AdExperienceText3,
                                      "Say no and you'll still see ads, just less suited to you.", 36.0f,
                                      Palette::kMuted);
    engine::Label& text4 = PhraseText(well, "AdText4", {30, 30, 770, 170}, EPhrase::AdExperienceText4,
                                      "You can change your mind anytime in Settings.", 32.0f,
                                      Palette::kMuted);
    engine::Button& agree = CaptionedButton(panel, "Agree", {120, 290, 780, 420}, Palette::kMint, Palette::kWhite,
                                            EPhrase::AdExperienceAgree, "Sounds good!", 48.0f);
    engine::Button& deny = CaptionedButton(panel, "Deny", {200, 160, 700, 270}, Palette::kWell, Palette::kMuted,
                                           EPhrase::AdExperienceDeny, "No, thanks", 40.0f);
    // In a group of its own, so hiding it hides its lip too.
    engine::Node& contGroup = build::Box(panel, "ContinueGroup", {200, 160, 700, 270});
    // The group takes the same place as Deny, so the two must not show together. Coordinates here
    // are local to the group: 700 - 200 = 500 wide and 270 - 160 = 110 high.
    engine::Button& cont =
        WithClickSound(build::PushButton(contGroup, "Continue", "OK", {0, 0, 500, 110}, Palette::kCoral, Palette::kWhite));
    // A link's thin text needs a deeper blue than the sky of the buttons to read on white.
    constexpr engine::Color kLink = engine::Rgb(0x3f6fd1);
    // The face has the panel's own colour, so only the caption stands out and the button reads as
    // a link.
    engine::Button& learnMore = CaptionedButton(panel, "LearnMore", {280, 40, 620, 130}, Palette::kPanel, kLink,
                                                EPhrase::AdExperienceLearnMore, "Learn more", 36.0f);
    frame.root.AddComponent<AdExperiencePopup>(
        Parts{agree, deny, cont, learnMore, text1, text2, text3, text4});
    return frame.root;
}

void AdExperiencePopup::Awake() {
    // The first page: why ads, and what saying no means; the second page (texts 2 and 4, continue)
    // is not used yet.
    _agreeBtn->GetNode().SetActive(true);
    _denyBtn->GetNode().SetActive(true);
    _adText1->GetNode().SetActive(true);
    _adText3->GetNode().SetActive(true);
    // Parent() must be the ContinueGroup made in BuildTemplate. Were the button put straight on
    // the panel, this line would hide the whole panel.
    _continueBtn->GetNode().Parent()->SetActive(false);
    _adText2->GetNode().SetActive(false);
    _adText4->GetNode().SetActive(false);
    // Each handler captures this, so its subscription is held in a member and lives no longer than
    // the popup.
    _agree = _agreeBtn->OnClick.Add([this] { OnYesButtonPressed(); });
    _deny = _denyBtn->OnClick.Add([this] { OnNoButtonPressed(); });
    // Wired although this page hides the button, because BackButton returns it for the Escape key.
    _continue = _continueBtn->OnClick.Add([this] { OnContinueButtonPress(); });
    _learnMore = _learnMoreBtn->OnClick.Add([this] { OnLearnMoreButtonPressed(); });
}

// The one path for both answers, so the ad service, analytics and the saves get the same value.
// Without an ads manager the choice is still reported and saved. Close comes last, as it destroys
// the popup.
void AdExperiencePopup::Answer(bool allow) {
    if (AdsManager* ads = AdsManager::Instantiate()) {
        ads->AllowProvideContent(allow);
    }
    AnalyticsManager::PersonalizedAds(allow);
    PlayerData::SetAppTrackingPermission(allow ? EAppTrackingStatus::Allow : EAppTrackingStatus::Deny);
    Close();
}

void AdExperiencePopup::OnYesButtonPressed() { Answer(true); }
void AdExperiencePopup::OnNoButtonPressed() { Answer(false); }
void AdExperiencePopup::OnContinueButtonPress() { Close(); }
// The result is ignored: whether or not a page opens, the popup stays and still waits for an
// answer.
void AdExperiencePopup::OnLearnMoreButtonPressed() { OpenUrlFromSetting(kPrivacyPageSetting); }

bool AdExperiencePopup::ShowOnce() {
    if (PlayerData::WasAdExperiencePopupShown()) {
        return false;
    }
    PopupsController::Instance().Show<AdExperiencePopup>();
    // Marked when shown, not when answered: a player who closes the popup without choosing does
    // not get it from here again.
    PlayerData::SetWasAdExperiencePopupShown(true);
    PlayerData::SetLastAdExperiencePopupShown(std::chrono::floor<std::chrono::seconds>(engine::WallClock::Now()));
    // The sum is an int and is narrowed back to a byte: 0 becomes 1, while 255 would wrap to 0.
    PlayerData::SetAdExperiencePopupShownCounter(static_cast<std::uint8_t>(PlayerData::AdExperiencePopupShownCounter() + 1));
    engine::log::Info("[AdExperience] Consent popup shown by itself");
    return true;
}

}  // namespace UI::Popups
