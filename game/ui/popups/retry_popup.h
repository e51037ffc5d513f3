#pragma once
// Offered at the first death: a revive for a rewarded video (yes) or the rewards (no). Either
// button makes both unclickable, raises its event once and closes the popup.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI::Popups {

class RetryPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "RetryPopup";

    RetryPopup(engine::Button& yesButton, engine::Button& noButton);

    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnYesButtonPressedEvent;
    engine::Event<> OnNoButtonPressedEvent;

    engine::Button* YesButton() const { return _yesButton.Get(); }
    engine::Button* NoButton() const { return _noButton.Get(); }

    void Awake() override;
    void OnEnable() override;

private:
    void Press(const engine::Event<>& event);

    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;
    engine::Subscription _yesClicked;
    engine::Subscription _noClicked;
    bool _pressed = false;  // set by the first press; later ones do nothing
};

}  // namespace UI::Popups
