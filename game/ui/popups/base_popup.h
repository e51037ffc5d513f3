#pragma once
// The base of every popup. A popup is a template ("Popups/" + its class name) with its popup
// component on the root, made by PopupsController::Show<T>() and never reused (but for the x2 badge,
// which a game may keep; see X2Popup). Each popup class
// names its template key:
//
//   class PausePopup final : public UI::Popups::BasePopup {
//   public:
//       static constexpr std::string_view PopupKey = "PausePopup";
//       ...
//   };
//
// A popup's button handler raises its event first and then calls Close, so callers never close it.

#include "engine/core/component.h"

namespace engine {
class Button;
}

namespace UI::Popups {

class BasePopup : public engine::Component {
public:
    // Destroys the popup (at the end of the frame; handles to it read as gone at once).
    virtual void Close();
    // Closes it one frame from now, through Close, so an override of Close is honoured.
    virtual void CloseAsync();

    // The keyboard's buttons: Escape presses BackButton, Enter DefaultButton, so a key goes the same
    // way as a click. nullptr (the default) leaves the key to nobody: a popup waiting for an answer
    // that Escape must not skip.
    virtual engine::Button* BackButton() const { return nullptr; }
    virtual engine::Button* DefaultButton() const { return nullptr; }

private:
    engine::Routine CloseNextFrame();
};

}  // namespace UI::Popups
