#include "game/autoplay/settings_scenario.h"

#include "game/autoplay/autoplay.h"
#include "game/saves/player_data.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/settings_popup.h"
#include "game/ui/toggle_button.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/input/input.h"
#include "engine/storage/settings.h"

#include <fmt/format.h>

namespace Autoplay {
namespace {

using PlayerSavesResource::EAppTrackingStatus;
using PlayerSavesResource::PlayerData;
using UI::Popups::PopupsController;

template <typename T>
T* Top() {
    return dynamic_cast<T*>(PopupsController::Instance().TopPopup());
}

constexpr int kSettle = 40;  // frames for a popup to scale in

}  // namespace

engine::Routine PlaySettings(Bot& bot) {
    co_await bot.WaitForScene("MainScene");
    const bool consentAsked = engine::Settings::GetInt("adConsentAsked", 0) == 1;
    std::string consent = "skipped";
    if (!consentAsked) {
        // It comes once the splash's cover has gone (a moment after the clip).
        co_await bot.WaitFor([] { return Top<UI::Popups::AdExperiencePopup>() != nullptr; }, "the consent popup",
                             60 * 30);
        co_await bot.WaitFrames(kSettle);
        co_await bot.Shot("consent");
        co_await bot.TapNode(Top<UI::Popups::AdExperiencePopup>()->DenyButton()->GetNode());
        co_await bot.WaitFrames(2);
        if (PlayerData::AppTrackingPermission() != EAppTrackingStatus::Deny) {
            bot.Fail("deny did not store its answer");
            co_return;
        }
        consent = "deny";
    } else {
        // No consent question: the start-up's own popup may still be up, and a player comes after it.
        co_await bot.WaitFor([] { return PopupsController::Instance().TopPopup() == nullptr; },
                             "the start-up popups to go", 60 * 30);
    }

    // The main screen's settings button comes with the menus; the popup is the same either way.
    auto& settings = PopupsController::Instance().Show<UI::Popups::SettingsPopup>();
    co_await bot.WaitFrames(kSettle);
    co_await bot.Shot("settings");
    co_await bot.TapNode(settings.SoundButton()->GetNode());
    co_await bot.WaitFrames(kSettle / 2);
    co_await bot.Shot("settings-sound-off");
    if (PlayerData::EnabledSound()) {
        bot.Fail("the sound switch did not store off");
        co_return;
    }
    co_await bot.TapNode(settings.AdsPrivacyButton()->GetNode());
    co_await bot.WaitFor([] { return Top<UI::Popups::AdExperiencePopup>() != nullptr; },
                         "the consent popup from the settings", 60);
    co_await bot.WaitFrames(kSettle);
    co_await bot.Shot("consent-from-settings");

    // Escape backs out of one popup at a time.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    co_await bot.WaitFrames(3);
    if (!Top<UI::Popups::SettingsPopup>()) {
        bot.Fail("Escape did not close the consent popup alone");
        co_return;
    }
    engine::Input::InjectKeyPress(engine::Key::Escape);
    co_await bot.WaitFrames(3);
    if (PopupsController::Instance().TopPopup()) {
        bot.Fail("Escape did not close the settings");
        co_return;
    }
    bot.Finish(fmt::format("consent={} sound=off", consent));
}

}  // namespace Autoplay
