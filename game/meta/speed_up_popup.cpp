/*
 * Builds the popup that offers to shorten hatching for a watched video, and wraps the video
 * request itself. BuildTemplate lays out the widgets and gives them to the component, Awake fills
 * in the text and connects the buttons, and Init sets the egg picture for a rarity. The popup just
 * reports the choice through its events: neither button handler plays the video or touches the
 * egg, which is left to the listeners and PlaySpeedUpVideo.
 */
#include "game/meta/speed_up_popup.h"

#include "game/config/config_manager.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/egg_rarity_sprite_table.h"
#include "game/services/ads_manager.h"
#include "game/shared/palette.h"
#include "game/startup/connection_worker.h"
#include "game/ui/popups/popup_frame.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/reward_video_button.h"
#include "game/ui/popups/video_offer_note.h"
#include "game/ui/string_helper.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"

namespace build = engine::build;
namespace Palette = UI::Palette;
using Localisation::LocalizationManager;

SpeedUpPopup::SpeedUpPopup(engine::Label& speedUpText, engine::Image& eggImage, engine::Button& yesButton,
                           engine::Button& noButton)
    : _speedUpText(speedUpText), _eggImage(eggImage), _yesButton(yesButton), _noButton(noButton) {}

engine::Node& SpeedUpPopup::BuildTemplate(engine::Node& parent) {
    const UI::Popups::PopupFrame frame = UI::Popups::BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 960.0f});
    build::Text(build::Box(frame.panel, "Title", {50, 840, 830, 930}), LocalizationManager::GetPhrase(EPhrase::SpeedUpHeader),
                64.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
    build::Rounded(build::Box(frame.panel, "Well", {290, 490, 590, 810}), 60.0f, Palette::kWell);
    engine::Node& egg = build::Box(frame.panel, "Egg", {340, 510, 540, 760});
    // No sprite is set here, because the rarity is not known until Init.
    auto& eggImage = egg.AddComponent<engine::Image>();
    engine::Label& text = build::Text(build::Box(frame.panel, "Body", {60, 310, 820, 470}), "", 42.0f, Palette::kMuted,
                                      engine::FontFace::Regular, engine::HAlign::Center);
    engine::Button& yes = build::PushButton(frame.panel, "Yes", LocalizationManager::GetPhrase(EPhrase::SpeedUpYeah),
                                            {460, 60, 820, 200}, Palette::kCoral, Palette::kWhite);
    // A video offer like the revive and the doubled coins: clickable while a video is ready, and
    // offline the note says why it leads only to the no-connection message.
    yes.GetNode().AddComponent<UI::Popups::RewardVideoButton>();
    engine::Button& no = build::PushButton(frame.panel, "No", LocalizationManager::GetPhrase(EPhrase::SpeedUpNo),
                                           {60, 60, 420, 200}, Palette::kWell, Palette::kInk);
    UI::Popups::VideoOfferNote::Build(frame.panel, {40, 226, 840, 286});
    // Added last, since the constructor takes references to widgets that must already exist.
    frame.root.AddComponent<SpeedUpPopup>(text, eggImage, yes, no);
    return frame.root;
}

void SpeedUpPopup::Awake() {
    // This is the same config value that UserEggsManager::SpeedUpProgress adds to the egg, so the
    // time promised matches the time granted.
    const int seconds = ConfigData::ConfigManager::DefaultConfig().SecondsOfReduceTheHatchTimeByAds;
    if (_speedUpText) {
        _speedUpText->SetText(LocalizationManager::GetFormattedPhrase(
            EPhrase::SpeedUpBody, StringHelper::ConvertToTimeString(seconds, true, true, true, true, " ")));
    }
    if (_yesButton) {
        // The handler captures `this`, so the subscription is held in a member of the popup and
        // not in a local.
        _yes = _yesButton->OnClick.Add([this] { OnYesButtonPressed(); });
    }
    if (_noButton) {
        _no = _noButton->OnClick.Add([this] { OnNoButtonPressed(); });
    }
}

// Refreshes the reachability the note shows and the video request will check.
void SpeedUpPopup::OnEnable() {
    // The ping is skipped when there is no connection worker, and the popup still opens.
    if (ConnectionWorker* connection = ConnectionWorker::Instance()) connection->Ping();
}

// Shows the once-cracked egg, as hatching is under way. A rarity without pictures makes
// GetSpriteData throw.
void SpeedUpPopup::Init(EEggRarity rarity) {
    if (_eggImage) {
        _eggImage->SetSprite(EggRaritySpriteTable::GetSpriteData(rarity).Crack1Sprite);
    }
}

void SpeedUpPopup::OnYesButtonPressed() {
    // The event is a member of the popup, so it is raised before Close, while the popup is still
    // open for its listeners.
    OnYesButtonPressedEvent.Raise();
    Close();
}

void SpeedUpPopup::OnNoButtonPressed() {
    OnNoButtonPressedEvent.Raise();
    Close();
}

void PlaySpeedUpVideo(const std::function<void(bool finished)>& onResult) {
    // `onResult` is captured by copy, because the result may arrive after the caller's function
    // object is gone. An empty function is accepted and the result dropped.
    AdsManager::PlayRewardVideoOrFail([onResult](AdsManager::EShowResult result) {
        if (onResult) {
            // Results other than Finished are all reported as false, so the caller need not tell a
            // skipped video from a failed one.
            onResult(result == AdsManager::EShowResult::Finished);
        }
    });
}
