#include "game/ui/popups/settings_popup.h"

#include "game/audio/sound_manager.h"
#include "game/saves/player_data.h"
#include "game/shared/palette.h"
#include "game/ui/link_button.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/toggle_button.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"

#include <utility>

namespace UI::Popups {

namespace build = engine::build;
using PlayerSavesResource::PlayerData;

namespace {

// Dark enough for the white caption to read (5.3:1), plainly apart from the bright "on" colours,
// which are too pale for white: on them the text is ink (5:1 and more).
constexpr engine::Color kOff = Palette::kMuted;

// A flat pill (no lip, so the whole face changes with the state).
ToggleButton& BuildToggle(engine::Node& panel, std::string name, glm::vec4 box, EPhrase phrase, std::string english,
                          engine::Color on) {
    engine::Node& node = build::Box(panel, std::move(name), box);
    build::Rounded(node, 36.0f, on);
    auto& button = node.AddComponent<engine::Button>();
    button.SetLook({.pressed = {0.86f, 0.86f, 0.86f, 1.0f}, .disabled = {0.92f, 0.92f, 0.95f, 1.0f}});
    WithClickSound(button);
    const float width = box.z - box.x, height = box.w - box.y;
    PhraseText(node, "Caption", {10, 46, width - 10, height - 4}, phrase, std::move(english), 44.0f, Palette::kWhite);
    PhraseText(node, "On", {10, 6, width - 10, 54}, EPhrase::On, "On", 32.0f, Palette::kWhite, engine::FontFace::Regular);
    PhraseText(node, "Off", {10, 6, width - 10, 54}, EPhrase::Off, "Off", 32.0f, Palette::kWhite, engine::FontFace::Regular);
    return node.AddComponent<ToggleButton>(ToggleButton::Look{on, {}, "On", Palette::kInk},
                                           ToggleButton::Look{kOff, {}, "Off", Palette::kWhite});
}

engine::Button& BuildLink(engine::Node& panel, std::string name, glm::vec4 box, EPhrase phrase, std::string english) {
    return CaptionedButton(panel, std::move(name), box, Palette::kWell, Palette::kInk, phrase, std::move(english), 38.0f);
}

}  // namespace

// Takes Parts by value so that the list of debug holders can be moved in; the controls are kept as
// Refs to components that the node tree holds.
SettingsPopup::SettingsPopup(Parts parts)
    : _soundButton(parts.soundButton),
      _vibrationButton(parts.vibrationButton),
      _termsButton(parts.termsButton),
      _privacyPolicyButton(parts.privacyPolicyButton),
      _privacyButton(parts.privacyButton),
      _adsPrivacyButton(parts.adsPrivacyButton),
      _closeButton(parts.closeButton),
      _debugButtonHolders(std::move(parts.debugButtonHolders)) {}

engine::Node& SettingsPopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 1000.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {50, 870, 830, 960}, EPhrase::SettingsScreen, "Settings", 68.0f, Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {390, 842, 490, 854}), 6.0f, Palette::kCoral);
    ToggleButton& sound = BuildToggle(panel, "Sound", {60, 690, 430, 810}, EPhrase::Sound, "Sound", Palette::kMint);
    ToggleButton& vibration =
        BuildToggle(panel, "Vibration", {450, 690, 820, 810}, EPhrase::Vibration, "Vibration", Palette::kSky);
    engine::Button& terms = BuildLink(panel, "Terms", {100, 550, 780, 650}, EPhrase::TermsAndServices, "Terms of Service");
    engine::Button& policy = BuildLink(panel, "PrivacyPolicy", {100, 425, 780, 525}, EPhrase::PrivacyPolicy, "Privacy Policy");
    engine::Button& privacy = BuildLink(panel, "Privacy", {100, 300, 780, 400}, EPhrase::Privacy, "Privacy");
    engine::Button& ads = BuildLink(panel, "AdsPrivacy", {100, 175, 780, 275}, EPhrase::AdsPolicy, "Ads Policy");
    engine::Button& close =
        WithClickSound(build::PushButton(panel, "Close", "OK", {250, 30, 630, 150}, Palette::kCoral, Palette::kWhite));
    // Developer buttons (coins, language) live here in debug builds; this build keeps them hidden.
    engine::Node& debug = build::Box(panel, "DebugButtons", {60, 150, 820, 170});
    frame.root.AddComponent<SettingsPopup>(
        Parts{sound, vibration, terms, policy, privacy, ads, close, {engine::Ref<engine::Node>(debug)}});
    return frame.root;
}

void SettingsPopup::Awake() {
    _subscriptions.push_back(_soundButton->OnClickEvent.Add([](bool enable) {
        PlayerData::SetEnabledSound(enable);
        Audio::SoundManager::EnableSound(enable);
    }));
    _subscriptions.push_back(_vibrationButton->OnClickEvent.Add([](bool enable) { PlayerData::SetEnabledVibrations(enable); }));
    _subscriptions.push_back(_termsButton->OnClick.Add([this] { TermsAndServices(); }));
    _subscriptions.push_back(_privacyPolicyButton->OnClick.Add([this] { PrivacyPolicy(); }));
    _subscriptions.push_back(_privacyButton->OnClick.Add([this] { Privacy(); }));
    _subscriptions.push_back(_adsPrivacyButton->OnClick.Add([this] { AdsPrivacy(); }));
    _subscriptions.push_back(_closeButton->OnClick.Add([this] { Close(); }));
}

void SettingsPopup::Start() {
    _soundButton->Toggle(PlayerData::EnabledSound());
    _vibrationButton->Toggle(PlayerData::EnabledVibrations());
    for (const auto& holder : _debugButtonHolders) {
        if (holder) {
            holder->SetActive(false);
        }
    }
}

void SettingsPopup::TermsAndServices() { OpenUrlFromSetting(kTermsSetting); }
void SettingsPopup::PrivacyPolicy() { OpenUrlFromSetting(kPrivacyPolicySetting); }

// Unlike the two legal pages, this one checks its setting first, so that a deployment without the
// page leaves a warning naming the missing setting and the press does nothing more.
void SettingsPopup::Privacy() {
    // Our analytics service publishes its personal-data page as a setting of the deployment.
    const std::string url = engine::Settings::GetString(kAnalyticsDataSetting);
    if (url.empty()) {
        engine::log::Warning("Failed to get data privacy page URL: no {} setting", kAnalyticsDataSetting);
        return;
    }
    engine::log::Info("[DataPrivacy] privacy url {}", url);
    // Passes the name of the setting, not the address read above; that copy serves only the check
    // and the log.
    OpenUrlFromSetting(kAnalyticsDataSetting);
}

// Shows the consent popup without closing this one, so the settings are still there when it goes.
void SettingsPopup::AdsPrivacy() { PopupsController::Instance().Show<AdExperiencePopup>(); }

}  // namespace UI::Popups
