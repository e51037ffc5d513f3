#include "game/ui/popups/quit_popup.h"

#include "game/shared/palette.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"

namespace UI::Popups {

namespace build = engine::build;

QuitPopup::QuitPopup(engine::Button& yesButton, engine::Button& noButton) : _yesButton(yesButton), _noButton(noButton) {}

engine::Node& QuitPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 520.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {50, 370, 830, 470}, EPhrase::QuitGame, "Quit the game?", 64.0f, Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {390, 342, 490, 354}), 6.0f, Palette::kCoral);
    // Staying is the default, so No is the coloured one that Enter presses: an Escape then Enter by
    // accident leaves the player in the game.
    engine::Button& yes =
        CaptionedButton(panel, "Yes", {460, 80, 810, 230}, Palette::kWell, Palette::kMuted, EPhrase::QuitYes, "Yes", 52.0f);
    engine::Button& no =
        CaptionedButton(panel, "No", {70, 80, 420, 230}, Palette::kCoral, Palette::kWhite, EPhrase::QuitNo, "No", 52.0f);
    frame.root.AddComponent<QuitPopup>(yes, no);
    return frame.root;
}

void QuitPopup::Awake() {
    _yes = _yesButton->OnClick.Add([this] { OnYesButtonPressed(); });
    _no = _noButton->OnClick.Add([this] { OnNoButtonPressed(); });
}

void QuitPopup::OnYesButtonPressed() {
    engine::log::Info("[Menu] Quit from the main screen");
    Close();
    engine::App::Current().Quit(0);
}

void QuitPopup::OnNoButtonPressed() { Close(); }

}  // namespace UI::Popups
