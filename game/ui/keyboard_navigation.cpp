#include "game/ui/keyboard_navigation.h"

#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/quit_popup.h"
#include "game/ui/popups/x2_popup.h"
#include "game/ui/screens_controller.h"

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace UI {

namespace {

// The doubler's badge is an indicator shown during play, not a dialog: keys go past it.
UI::Popups::BasePopup* TopPopup() {
    engine::Node& container = UI::Popups::PopupsController::Instance().PopupsContainer();
    for (std::size_t i = container.ChildCount(); i-- > 0;) {
        engine::Node& child = container.Child(i);
        auto* popup = child.GetComponent<UI::Popups::BasePopup>();
        if (popup && popup->IsAlive() && child.ActiveSelf() && dynamic_cast<UI::Popups::X2Popup*>(popup) == nullptr) {
            return popup;
        }
    }
    return nullptr;
}

}  // namespace

bool PressButton(engine::Button* button) {
    if (!button) {
        return false;
    }
    // A hidden back button (the consent popup's close-only one) still answers Escape; a disabled
    // one does not.
    if (!button->Interactable()) {
        return false;
    }
    button->OnClick.Raise();
    return true;
}

void BackOutOfScreens() {
    ScreensController* screens = ScreensController::Instance();
    if (!screens || !screens->CurrentScreen()) return;
    if (screens->StackSize() > 1) {
        screens->HideCurrentScreen();
    } else if (screens->CurrentScreen()->Type() == EScreen::Main) {
        UI::Popups::PopupsController::Instance().Show<UI::Popups::QuitPopup>();
    }
}

bool KeyboardNavigation::Back() {
    if (UI::Popups::BasePopup* popup = TopPopup()) {
        // A popup without a back button swallows Escape: it waits for an answer.
        PressButton(popup->BackButton());
        return true;
    }
    if (_actions.back) {
        _actions.back();
        return true;
    }
    return false;
}

bool KeyboardNavigation::Confirm() {
    if (UI::Popups::BasePopup* popup = TopPopup()) {
        return PressButton(popup->DefaultButton());
    }
    return _actions.defaultButton && PressButton(_actions.defaultButton());
}

void KeyboardNavigation::Update() {
    if (engine::Input::KeyDown(engine::Key::Escape)) {
        Back();
    } else if (engine::Input::KeyDown(engine::Key::Enter)) {
        Confirm();
    }
}

}  // namespace UI
