#include "game/ui/popups/rewards_popup.h"

#include "game/localisation/localization_component.h"
#include "game/localisation/localization_manager.h"
#include "game/services/ads_manager.h"
#include "game/shared/palette.h"
#include "game/startup/connection_worker.h"
#include "game/ui/end_of_game_flow.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"
#include "game/ui/popups/reward_video_button.h"
#include "game/ui/popups/video_offer_note.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"

#include <fmt/format.h>

#include <string>

namespace UI::Popups {

namespace build = engine::build;
using engine::FontFace;
using engine::HAlign;

RewardsPopup::RewardsPopup(const Parts& parts)
    : _rewardAdButton(parts.rewardAdButton),
      _collectButton(parts.collectButton),
      _scoreText(parts.scoreText),
      _coinsTextDisplay(parts.coinsTextDisplay),
      _coinsTextButton(parts.coinsTextButton),
      _multiplierCountLabel(parts.multiplierCountLabel),
      _adCoinCount(parts.adCoinCount),
      _videoNote(parts.videoNote) {}

engine::Node& RewardsPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {900.0f, 1280.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {50, 1140, 850, 1240}, EPhrase::RewardPopupTitle, "Great run!", 76.0f, Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {400, 1108, 500, 1120}), 6.0f, Palette::kCoral);

    PhraseText(panel, "ScoreCaption", {60, 1000, 840, 1070}, EPhrase::YouScored, "You scored", 44.0f, Palette::kMuted,
               FontFace::Regular);
    engine::Label& score =
        build::Text(build::Box(panel, "Score", {60, 860, 840, 1000}), "0", 120.0f, Palette::kInk, FontFace::Bold, HAlign::Center);

    engine::Node& well = build::Box(panel, "CoinsWell", {120, 640, 780, 830});
    build::Rounded(well, 48.0f, Palette::kWell);
    PhraseText(well, "Caption", {30, 120, 630, 180}, EPhrase::YouCollected, "You collected", 38.0f, Palette::kMuted,
               FontFace::Regular);
    CoinBadge(well, {170, 24, 260, 114});
    engine::Label& coins =
        build::Text(build::Box(well, "Coins", {280, 14, 560, 124}), "10", 84.0f, Palette::kInk, FontFace::Bold);

    // The video offer: play mark, the multiplier in a sun badge, and what it pays.
    engine::Button& video =
        WithClickSound(build::PushButton(panel, "Video", "", {90, 370, 810, 580}, Palette::kSky, Palette::kWhite));
    video.GetNode().AddComponent<RewardVideoButton>();
    VideoBadge(video.GetNode(), {40, 55, 130, 145}, Palette::kWhite);
    engine::Node& badge = build::Box(video.GetNode(), "Multiplier", {160, 40, 330, 160});
    build::Rounded(badge, 60.0f, Palette::kSun);
    engine::Label& multiplier =
        build::Text(build::Box(badge, "Text", {0, 0, 170, 120}), "x2", 68.0f, Palette::kInk, FontFace::Bold, HAlign::Center);
    CoinBadge(video.GetNode(), {370, 55, 460, 145});
    engine::Label& adCoins =
        build::Text(build::Box(video.GetNode(), "AdCoins", {480, 30, 690, 170}), "20", 84.0f, Palette::kWhite, FontFace::Bold);

    // Collect sits in a holder of its own so the button and its lip hide together.
    engine::Node& holder = build::Box(panel, "Collect", {190, 90, 710, 250});
    engine::Button& collect =
        WithClickSound(build::PushButton(holder, "Button", "", {0, 0, 520, 160}, Palette::kCoral, Palette::kWhite));
    PhraseText(collect.GetNode(), "Caption", {30, 0, 300, 150}, EPhrase::Collect, "Collect", 50.0f, Palette::kWhite);
    CoinBadge(collect.GetNode(), {310, 45, 370, 105});
    engine::Label& coinsButton =
        build::Text(build::Box(collect.GetNode(), "Coins", {380, 0, 510, 150}), "10", 50.0f, Palette::kWhite, FontFace::Bold);

    VideoOfferNote& note =  // The note has a band of its own between the offer and Collect, clear of both.
        VideoOfferNote::Build(panel, {40, 278, 860, 342});

    frame.root.AddComponent<RewardsPopup>(Parts{video, collect, score, coins, coinsButton, multiplier, adCoins, note});
    return frame.root;
}

void RewardsPopup::Awake() {
    if (_rewardAdButton) _videoClicked = _rewardAdButton->OnClick.Add([this] { OnVideoButtonPressed(); });
    if (_collectButton) _collectClicked = _collectButton->OnClick.Add([this] { OnCollectButtonPressed(); });
}

void RewardsPopup::OnEnable() {
    if (ConnectionWorker* connection = ConnectionWorker::Instance()) connection->Ping();
    // The button's parent is the "Collect" holder from BuildTemplate. Were the button placed
    // straight on the panel, this would hide the whole panel.
    if (_collectButton) _collectButton->GetNode().Parent()->SetActive(false);
    StartRoutine(ShowCollectLater());
}

// The button's own node stays active while its holder is hidden, so the check has to take in the
// parents too.
bool RewardsPopup::CollectShown() const { return _collectButton && _collectButton->GetNode().ActiveInTree(); }

engine::Routine RewardsPopup::ShowCollectLater() {
    co_await engine::Wait::Seconds(kCollectDelaySeconds);
    if (_collectButton) _collectButton->GetNode().Parent()->SetActive(true);
}

void RewardsPopup::Init(int score, int coins, int multiplier) {
    if (score <= 0) ShowTitle(EPhrase::NiceTry, "Nice try!");  // a game that scored nothing is no great run
    _coins = coins;
    _multiplier = multiplier;
    if (_scoreText) _scoreText->SetText(std::to_string(score));
    if (_coinsTextDisplay) _coinsTextDisplay->SetText(std::to_string(coins));
    if (_coinsTextButton) _coinsTextButton->SetText(std::to_string(coins));
    if (_multiplierCountLabel) _multiplierCountLabel->SetText(fmt::format("x{}", multiplier));
    if (_adCoinCount) _adCoinCount->SetText(std::to_string(EndOfGameFlow::Multiplied(coins, multiplier)));
}

void RewardsPopup::ShowTitle(EPhrase phrase, const char* english) {
    GetNode().ForEachInTree([phrase, english](engine::Node& node) {
        auto* text = node.GetComponent<Localisation::LocalizationComponent>();
        auto* label = node.GetComponent<engine::Label>();
        if (text == nullptr || label == nullptr || text->Phrase() != EPhrase::RewardPopupTitle) return;
        text->SetPhrase(phrase);
        const bool chosen = Localisation::LocalizationManager::SelectedLanguage() != ELanguage::None;
        label->SetText(chosen ? Localisation::LocalizationManager::GetPhrase(phrase) : english);
    });
}

void RewardsPopup::SetButtonsClickable(bool clickable) {
    if (_rewardAdButton) _rewardAdButton->SetInteractable(clickable);
    if (_collectButton) _collectButton->SetInteractable(clickable);
}

void RewardsPopup::OnCollectButtonPressed() {
    SetButtonsClickable(false);
    Settle(OnCollectButtonPressedEvent);
}

// Both outcomes pass through here. The flag goes up before the event is raised, so a listener that
// triggers another press cannot cause a second event. Unlike the retry popup's Press, this does
// not close the popup.
void RewardsPopup::Settle(const engine::Event<>& event) {
    if (_settled) return;
    _settled = true;
    event.Raise();
}

void RewardsPopup::OnVideoButtonPressed() {
    if (_settled || _videoRequested) return;
    _videoRequested = true;
    SetButtonsClickable(false);
    StartRoutine(CollectClickableLater());
    // The result comes a frame after the video; the popup may have gone by then.
    AdsManager::PlayRewardVideoOrFail([popup = engine::Ref<RewardsPopup>(this)](AdsManager::EShowResult result) {
        if (!popup) return;
        switch (result) {
        case AdsManager::EShowResult::Finished:
            popup->ShowVideoReward();
            popup->Settle(popup->OnVideoButtonPressedEvent);
            break;
        case AdsManager::EShowResult::Skipped: popup->Settle(popup->OnCollectButtonPressedEvent); break;
        case AdsManager::EShowResult::Failed: popup->OnVideoFailed(); break;
        }
    });
}

// A video that could not play (no network, none ready) is not the player's choice: they stay to
// try again or collect, and the note under the offer says what happened.
void RewardsPopup::OnVideoFailed() {
    if (_settled) return;
    _videoRequested = false;
    SetButtonsClickable(true);
    if (_videoNote) _videoNote->ShowFailed(true);
}

// While the overlay fades in, the player sees what the video earned.
void RewardsPopup::ShowVideoReward() {
    if (_coinsTextDisplay) _coinsTextDisplay->SetText(std::to_string(EndOfGameFlow::Multiplied(_coins, _multiplier)));
    if (_coinsTextButton) _coinsTextButton->SetText(std::to_string(EndOfGameFlow::Multiplied(_coins, _multiplier)));
}

engine::Routine RewardsPopup::CollectClickableLater() {
    co_await engine::Wait::Seconds(kCollectAgainSeconds);
    // If a result settled the popup during the wait, Collect stays off.
    if (_collectButton && !_settled) _collectButton->SetInteractable(true);
}

}  // namespace UI::Popups
