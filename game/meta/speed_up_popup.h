#pragma once
// Offers to shorten a hatching egg by one watched video. Each button raises its event, then closes.
// Offline it says, as the other video offers do, that videos need a connection.

#include "game/shared/types.h"
#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <functional>
#include <string_view>

namespace engine {
class Button;
class Image;
class Label;
class Node;
}  // namespace engine

class SpeedUpPopup final : public UI::Popups::BasePopup {
public:
    static constexpr std::string_view PopupKey = "SpeedUpPopup";

    SpeedUpPopup(engine::Label& speedUpText, engine::Image& eggImage, engine::Button& yesButton, engine::Button& noButton);
    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnYesButtonPressedEvent;
    engine::Event<> OnNoButtonPressedEvent;

    void Init(EEggRarity rarity);
    void OnYesButtonPressed();
    void OnNoButtonPressed();

    void Awake() override;
    void OnEnable() override;
    // Escape declines the offer, as "not now" does.
    engine::Button* BackButton() const override { return _noButton.Get(); }

private:
    engine::Ref<engine::Label> _speedUpText;
    engine::Ref<engine::Image> _eggImage;
    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;
    engine::Subscription _yes;
    engine::Subscription _no;
};

// Plays a rewarded video and reports whether it was watched to the end (the ads manager shows
// its own popup when there is no network).
void PlaySpeedUpVideo(const std::function<void(bool finished)>& onResult);
