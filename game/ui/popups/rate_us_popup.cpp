#include "game/ui/popups/rate_us_popup.h"

#include "game/shared/palette.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"

#include <utility>

namespace UI::Popups {

namespace build = engine::build;

RateUsPopup::RateUsPopup(engine::Button& yesButton, engine::Button& noButton) : _yesButton(yesButton), _noButton(noButton) {}

engine::Node& RateUsPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 760.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {50, 620, 830, 720}, EPhrase::HavingFun, "Having fun?", 68.0f, Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {390, 592, 490, 604}), 6.0f, Palette::kCoral);
    build::Text(build::Box(panel, "Stars", {50, 440, 830, 580}), "\u2605\u2605\u2605\u2605\u2605", 110.0f, Palette::kSun,
                engine::FontFace::Bold, engine::HAlign::Center);
    PhraseText(panel, "Message", {60, 320, 820, 430}, EPhrase::RateUsText, "Give us a few stars and help us grow!", 42.0f,
               Palette::kMuted);
    engine::Button& yes = CaptionedButton(panel, "Yes", {140, 160, 740, 290}, Palette::kCoral, Palette::kWhite,
                                          EPhrase::RateUsSure, "Sure!", 52.0f);
    engine::Button& no = CaptionedButton(panel, "No", {240, 40, 640, 140}, Palette::kWell, Palette::kMuted,
                                         EPhrase::RateUsLater, "Later", 40.0f);
    frame.root.AddComponent<RateUsPopup>(yes, no);
    return frame.root;
}

void RateUsPopup::Awake() {
    _yes = _yesButton->OnClick.Add([this] { OnYesButtonPressed(); });
    _no = _noButton->OnClick.Add([this] { OnNoButtonPressed(); });
}

void RateUsPopup::Initialize(std::function<void()> onYes) { _onYes = OnYesButtonPressedEvent.Add(std::move(onYes)); }

void RateUsPopup::OnYesButtonPressed() {
    // Raised before Close so that listeners run while the popup is still there.
    OnYesButtonPressedEvent.Raise();
    Close();
}

void RateUsPopup::OnNoButtonPressed() {
    OnNoButtonPressedEvent.Raise();
    Close();
}

}  // namespace UI::Popups
