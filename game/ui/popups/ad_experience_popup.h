#pragma once
// The ad consent popup: agree or deny personalised ads (the answer goes to the ad service, to
// analytics and to the preference store), or learn more (the ad network's privacy page, the popup
// stays). Closing it any other way keeps the earlier answer. Shown by itself once from the main
// scene (ShowOnce) and from the settings' ads-privacy button.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

class AdExperiencePopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "AdExperiencePopup";
    // The setting with the ad network's privacy-policy page.
    static constexpr std::string_view kPrivacyPageSetting = "adPrivacyUrl";

    struct Parts {
        engine::Button& agreeBtn;
        engine::Button& denyBtn;
        engine::Button& continueBtn;
        engine::Button& learnMoreBtn;
        engine::Label& AdText1;
        engine::Label& AdText2;
        engine::Label& AdText3;
        engine::Label& AdText4;
    };

    explicit AdExperiencePopup(const Parts& parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    // Shows the popup unless it was shown by itself before; then marks it shown, stamps the time and
    // counts it. True when it was shown.
    static bool ShowOnce();

    void OnYesButtonPressed();
    void OnNoButtonPressed();
    void OnContinueButtonPress();
    void OnLearnMoreButtonPressed();

    engine::Button* AgreeButton() const { return _agreeBtn.Get(); }
    engine::Button* DenyButton() const { return _denyBtn.Get(); }
    engine::Button* LearnMoreButton() const { return _learnMoreBtn.Get(); }
    // Escape closes without an answer; Enter has no default, as the choice is the player's.
    engine::Button* BackButton() const override { return _continueBtn.Get(); }

    void Awake() override;

private:
    void Answer(bool allow);

    engine::Ref<engine::Button> _agreeBtn;
    engine::Ref<engine::Button> _denyBtn;
    engine::Ref<engine::Button> _continueBtn;
    engine::Ref<engine::Button> _learnMoreBtn;
    engine::Ref<engine::Label> _adText1;
    engine::Ref<engine::Label> _adText2;
    engine::Ref<engine::Label> _adText3;
    engine::Ref<engine::Label> _adText4;
    engine::Subscription _agree;
    engine::Subscription _deny;
    engine::Subscription _continue;
    engine::Subscription _learnMore;
};

}  // namespace UI::Popups
