#pragma once
// The settings popup: sound and vibration switches (stored at once, sound applied at once), the
// legal pages in the browser, the analytics data page, and the ad consent popup again. The
// developer buttons stay hidden.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>
#include <vector>

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI {
class ToggleButton;
}

namespace UI::Popups {

class SettingsPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "SettingsPopup";
    // Settings holding the page addresses.
    static constexpr std::string_view kTermsSetting = "termsOfUseUrl";
    static constexpr std::string_view kPrivacyPolicySetting = "privacyPolicyUrl";
    static constexpr std::string_view kAnalyticsDataSetting = "analyticsDataUrl";

    struct Parts {
        ToggleButton& soundButton;
        ToggleButton& vibrationButton;
        engine::Button& termsButton;
        engine::Button& privacyPolicyButton;
        engine::Button& privacyButton;
        engine::Button& adsPrivacyButton;
        engine::Button& closeButton;
        std::vector<engine::Ref<engine::Node>> debugButtonHolders;
    };

    explicit SettingsPopup(Parts parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    void TermsAndServices();
    void PrivacyPolicy();
    void Privacy();
    void AdsPrivacy();

    ToggleButton* SoundButton() const { return _soundButton.Get(); }
    ToggleButton* VibrationButton() const { return _vibrationButton.Get(); }
    engine::Button* AdsPrivacyButton() const { return _adsPrivacyButton.Get(); }
    engine::Button* BackButton() const override { return _closeButton.Get(); }
    engine::Button* DefaultButton() const override { return _closeButton.Get(); }

    void Awake() override;
    void Start() override;

private:
    engine::Ref<ToggleButton> _soundButton;
    engine::Ref<ToggleButton> _vibrationButton;
    engine::Ref<engine::Button> _termsButton;
    engine::Ref<engine::Button> _privacyPolicyButton;
    engine::Ref<engine::Button> _privacyButton;
    engine::Ref<engine::Button> _adsPrivacyButton;
    engine::Ref<engine::Button> _closeButton;
    std::vector<engine::Ref<engine::Node>> _debugButtonHolders;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace UI::Popups
