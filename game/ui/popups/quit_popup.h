#pragma once
// "Quit the game?": asked when Escape is pressed on the main screen. Yes quits the way closing the
// window does (the quit event, then the wait for cloud writes in flight); No only closes the prompt.
// Escape and Enter both answer No.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI::Popups {

class QuitPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "QuitPopup";

    QuitPopup(engine::Button& yesButton, engine::Button& noButton);

    static engine::Node& BuildTemplate(engine::Node& parent);

    void OnYesButtonPressed();
    void OnNoButtonPressed();

    engine::Button* YesButton() const { return _yesButton.Get(); }
    engine::Button* NoButton() const { return _noButton.Get(); }
    engine::Button* BackButton() const override { return _noButton.Get(); }
    engine::Button* DefaultButton() const override { return _noButton.Get(); }

    void Awake() override;

private:
    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;
    engine::Subscription _yes;
    engine::Subscription _no;
};

}  // namespace UI::Popups
