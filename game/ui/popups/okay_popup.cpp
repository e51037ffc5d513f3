/*
 * Builds a message window with empty texts and one button, then lets the caller fill it. Awake
 * hooks closing to the button, and Initialize sets the texts and hooks the caller's action to the
 * same button as a second, separate subscription, so the action can be replaced without losing the
 * close.
 */
#include "game/ui/popups/okay_popup.h"

#include "game/shared/palette.h"
#include "game/ui/popups/popup_frame.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"

#include <utility>

namespace UI::Popups {

namespace build = engine::build;

OkayPopup::OkayPopup(engine::Label& titleLabel, engine::Label& messageLabel, engine::Button& okButton)
    : _titleLabel(titleLabel), _messageLabel(messageLabel), _okButton(okButton) {}

engine::Node& OkayPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 660.0f});
    engine::Label& title = build::Text(build::Box(frame.panel, "Title", {50, 520, 830, 610}), "", 64.0f, Palette::kInk,
                                       engine::FontFace::Bold, engine::HAlign::Center);
    build::Rounded(build::Box(frame.panel, "Accent", {390, 492, 490, 504}), 6.0f, Palette::kCoral);
    engine::Label& message = build::Text(build::Box(frame.panel, "Message", {60, 220, 820, 470}), "", 44.0f,
                                         Palette::kMuted, engine::FontFace::Regular, engine::HAlign::Center);
    // Boxes are left, bottom, right, top in the 880 wide panel: 250 to 630 is 380 wide, centred on
    // 440.
    engine::Button& ok = build::PushButton(frame.panel, "Ok", "OK", {250, 60, 630, 190}, Palette::kCoral, Palette::kWhite);
    frame.root.AddComponent<OkayPopup>(title, message, ok);
    return frame.root;
}

void OkayPopup::Awake() {
    if (_okButton) {
        _okCloses = _okButton->OnClick.Add([this] { Close(); });
    }
}

void OkayPopup::Initialize(std::string title, std::string message, std::function<void()> onClick) {
    if (_titleLabel) {
        _titleLabel->SetText(std::move(title));
    }
    if (_messageLabel) {
        _messageLabel->SetText(std::move(message));
    }
    // Dropped even when `onClick` is empty, so a second Initialize never leaves the earlier action
    // on the button; OK then just closes.
    _okClicked.Reset();
    if (onClick && _okButton) {
        _okClicked = _okButton->OnClick.Add(std::move(onClick));
    }
}

}  // namespace UI::Popups
