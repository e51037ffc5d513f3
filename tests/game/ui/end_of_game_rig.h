#pragma once
// A headless game the end-of-game flow can run in: UI with injected taps, the popup host, the
// sound stack, player data in a private folder, a reachable network (a loopback server counts)
// and the ads manager over the local video network with no fill delay and a one-second video.

#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/services/ads_manager.h"
#include "game/startup/connection_worker.h"
#include "game/ui/popups/popup_templates.h"
#include "game/ui/popups/popups_controller.h"
#include "platform/ads/rewarded_video_service.h"
#include "platform/device/reachability.h"
#include "tests/game/saves/save_test_support.h"

#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace end_of_game {

class Rig : public TempDataDir {
protected:
    // Settings the test wants on top of the rig's (before the ads manager starts).
    virtual std::vector<std::string> AdSettings() const { return {}; }

    void SetUp() override {
        TempDataDir::SetUp();
        std::vector<std::string> settings{"adFillDelayMs=0", "adVideoMs=1000", "adFailure=none", "adFillRatePercent=100"};
        for (std::string& s : AdSettings()) settings.push_back(std::move(s));
        engine::Settings::ApplyOverrides(settings);
        // Seeded, so a draw (a multiplier, a voice line) is the same on every run.
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true, .seed = 9});
        app->AddSubsystem(std::make_unique<engine::InputSystem>(false));
        ui = &app->AddSubsystem(std::make_unique<engine::UiSystem>());
        app->AddSubsystem(std::make_unique<engine::NullRenderer>());
        app->AddSubsystem(std::make_unique<engine::AudioSystem>(true));
        engine::Prefs::Open(_dir / "prefs.json");
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
        UI::Popups::RegisterPopupTemplates();
        platform::device::Reachability::SetServerUrl("http://127.0.0.1:9");
        SetNetwork(true);

        engine::Scene& scene = engine::Scenes::Active();
        scene.CreateNode("SoundManager").AddComponent<Audio::SoundManager>();
        engine::Node& connection = scene.CreateNode("ConnectionWorker");
        connection.AddComponent<ReachabilityCheck>();
        connection.AddComponent<ConnectionWorker>();
        UI::Popups::PopupsController::Instance();
        AdsManager::Create(scene).SetNoNetworkPrompt([](std::function<void()> dismissed) {
            UI::Popups::PopupsController::Instance().NoInternetPopup(std::move(dismissed));
        });
        Frames(3);
    }

    void TearDown() override {
        app.reset();
        SetNetwork(true);
        engine::Settings::Reset();
        engine::Prefs::Close();
        TempDataDir::TearDown();
    }

public:
    static void SetNetwork(bool up) { platform::device::Reachability::SetForcedOffline(!up); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Frame();
    }
    // Frames of 1/60 s until `seconds` of real time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // A tap on the middle of a button, then the frame that handles it.
    void Tap(const engine::Button& button) {
        ui->Layout();
        const glm::vec2 at = button.GetComponent<engine::UiRect>()->InputPixels();
        engine::Input::InjectPointerDown(at);
        engine::Input::InjectPointerUp(at);
        app->Frame();
    }

    static platform::ads::RewardedVideoService& Network() { return *platform::ads::RewardedVideoService::Instance(); }
    static AdsManager& Ads() { return *AdsManager::Instantiate(); }

    // Plays the video on screen to its end (or not), then closes it.
    void WatchVideo(bool toTheEnd) {
        ASSERT_TRUE(Network().IsShowing());
        Frames(2);
        if (toTheEnd) Seconds(Network().Settings().videoSeconds + 0.1);
        Tap(*Network().CloseButton());
    }

    template <typename T>
    static T* Popup() {
        engine::Node& container = UI::Popups::PopupsController::Instance().PopupsContainer();
        for (std::size_t i = container.ChildCount(); i-- > 0;) {
            engine::Node& child = container.Child(i);
            if (child.IsAlive() && child.Name() == T::PopupKey) {
                if (auto* popup = child.GetComponent<T>()) return popup;
            }
        }
        return nullptr;
    }

    static std::int32_t Coins() { return PlayerSavesResource::UserDataManager::CurrencyCount(); }

    std::unique_ptr<engine::App> app;
    engine::UiSystem* ui = nullptr;
    engine::log::Capture log;
};

}  // namespace end_of_game
