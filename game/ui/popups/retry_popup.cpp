#include "game/ui/popups/retry_popup.h"

#include "game/shared/palette.h"
#include "game/startup/connection_worker.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"
#include "game/ui/popups/reward_video_button.h"
#include "game/ui/popups/video_offer_note.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"

namespace UI::Popups {

namespace build = engine::build;

RetryPopup::RetryPopup(engine::Button& yesButton, engine::Button& noButton) : _yesButton(yesButton), _noButton(noButton) {}

engine::Node& RetryPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 980.0f});
    PhraseText(frame.panel, "Title", {50, 840, 830, 940}, EPhrase::OneMoreTry, "One more try?", 72.0f, Palette::kInk);
    build::Rounded(build::Box(frame.panel, "Accent", {390, 808, 490, 820}), 6.0f, Palette::kCoral);
    // A heart in a well: the life the video buys back.
    engine::Node& well = build::Box(frame.panel, "Well", {300, 520, 580, 780});
    build::Rounded(well, 60.0f, Palette::kWell);
    build::Text(build::Box(well, "Heart", {0, 10, 280, 260}), "\u2665", 190.0f, Palette::kCoral, engine::FontFace::Bold,
                engine::HAlign::Center);
    PhraseText(frame.panel, "Body", {60, 420, 820, 500}, EPhrase::RevivePopupBodyText, "Watch a video to keep going?", 44.0f,
               Palette::kMuted, engine::FontFace::Regular);
    engine::Button& yes =
        WithClickSound(build::PushButton(frame.panel, "Yes", "", {140, 170, 740, 310}, Palette::kMint, Palette::kWhite));
    yes.GetNode().AddComponent<RewardVideoButton>();
    VideoBadge(yes.GetNode(), {40, 25, 120, 105}, Palette::kWhite);
    PhraseText(yes.GetNode(), "Caption", {120, 0, 560, 130}, EPhrase::Yeah, "Yes!", 52.0f, Palette::kWhite);
    engine::Button& no = CaptionedButton(frame.panel, "No", {240, 40, 640, 140}, Palette::kWell, Palette::kMuted, EPhrase::NoWay,
                                         "No thanks", 40.0f);
    // The note has a band of its own between the offer and the question, clear of both.
    VideoOfferNote::Build(frame.panel, {40, 336, 840, 396});
    frame.root.AddComponent<RetryPopup>(yes, no);
    return frame.root;
}

void RetryPopup::Awake() {
    if (_yesButton) _yesClicked = _yesButton->OnClick.Add([this] { Press(OnYesButtonPressedEvent); });
    if (_noButton) _noClicked = _noButton->OnClick.Add([this] { Press(OnNoButtonPressedEvent); });
}

// Refreshes the reachability the video request will check.
void RetryPopup::OnEnable() {
    if (ConnectionWorker* connection = ConnectionWorker::Instance()) connection->Ping();
}

void RetryPopup::Press(const engine::Event<>& event) {
    if (_pressed) return;
    // Set before the event is raised, so a press made from within a listener is turned away as
    // well.
    _pressed = true;
    if (_yesButton) _yesButton->SetInteractable(false);
    if (_noButton) _noButton->SetInteractable(false);
    // Close comes after this, so the listeners have all returned before the popup starts to go.
    event.Raise();
    Close();
}

}  // namespace UI::Popups
