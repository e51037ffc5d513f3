#pragma once
// The one-time rating prompt: "Sure!" raises OnYesButtonPressedEvent (the caller opens the store
// page), "Later" raises OnNoButtonPressedEvent; either then closes the popup.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <functional>
#include <string_view>

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI::Popups {

class RateUsPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "RateUsPopup";
    // The setting with the game's store page.
    static constexpr std::string_view kStorePageSetting = "storePageUrl";

    RateUsPopup(engine::Button& yesButton, engine::Button& noButton);

    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnYesButtonPressedEvent;
    engine::Event<> OnNoButtonPressedEvent;

    // What yes does besides raising its event, held for the popup's life.
    void Initialize(std::function<void()> onYes);

    void OnYesButtonPressed();
    void OnNoButtonPressed();

    engine::Button* YesButton() const { return _yesButton.Get(); }
    engine::Button* NoButton() const { return _noButton.Get(); }
    engine::Button* BackButton() const override { return _noButton.Get(); }
    engine::Button* DefaultButton() const override { return _yesButton.Get(); }

    void Awake() override;

private:
    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;
    engine::Subscription _yes;
    engine::Subscription _no;
    engine::Subscription _onYes;
};

}  // namespace UI::Popups
