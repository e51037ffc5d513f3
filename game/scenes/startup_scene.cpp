#include "game/scenes/startup_scene.h"

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/storage/paths.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/audio_library.h"
#include "game/audio/sfx_manager.h"
#include "game/audio/sound_manager.h"
#include "game/scenes/backdrop.h"
#include "game/services/ads_manager.h"
#include "game/services/push_notifications_controller.h"
#include "game/startup/cloud_services.h"
#include "game/startup/connection_worker.h"
#include "game/startup/loading_bar.h"
#include "game/startup/project_initializer.h"
#include "game/startup/quality_level.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/splash_popup.h"
#include "platform/device/device_figures.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace scenes {
namespace {

using engine::Node;
using engine::Rgb;
namespace build = engine::build;

// The publisher clip, then the branded cover. Both live on the splash popup, which outlasts the
// start-up scene: the clip plays while the login runs beneath it, so a cold start waits for neither.
class SplashScreenPlayer final : public engine::Component {
public:
    static std::filesystem::path Clip() { return engine::Paths::GeneratedAssetsDir() / "Video" / "PublisherSplash.mkv"; }

    UI::Popups::SplashPopup& ZanbrelLogo() { return UI::Popups::PopupsController::Instance().Show<UI::Popups::SplashPopup>(); }
    // The greetings frame the clip: one as it starts, the other as the cover comes into view.
    void TarvexLogo(UI::Popups::SplashPopup& popup) {
        const Audio::SFXManager* sfx = Audio::SoundManager::Sfx();
        Greet(Audio::EVoiceClipName::Greeting1);
        popup.PlayVideo(Clip(), sfx ? sfx->Volume() : 1.0f, [] { Greet(Audio::EVoiceClipName::Greeting2); });
    }

private:
    // A missing voice clip throws; it must not stop the start.
    static void Greet(Audio::EVoiceClipName line) {
        try {
            Audio::AudioLibrary::PlayVoice(line);
        } catch (const std::exception& e) {
            engine::log::Error("[Startup] {}", e.what());
        }
    }
};

// Set once this process has reached the main menu through start-up.
struct MenuReached {};

// Chooses the quality before the first frame, then starts the splash and the login sequence on the
// first one.
class InitSceneInitialiseController final : public engine::Component {
public:
    InitSceneInitialiseController(SplashScreenPlayer& splashScreenPlayer, ProjectInitializer& projectInitializer)
        : _splashScreenPlayer(splashScreenPlayer), _projectInitializer(projectInitializer) {}

    void Awake() override {
        const engine::Renderer* renderer = engine::Screen::CurrentRenderer();
        // With no renderer to ask for its size, 540 by 960 stands in, so a quality level is still
        // chosen.
        QualityLevel::Apply(platform::device::ReadDeviceFigures(renderer ? renderer->ScreenSize() : glm::ivec2{540, 960}));
        engine::Time::SetTargetFrameRate(60);
        engine::Input::SetMultiTouchEnabled(false);
    }

    void Start() override {
        engine::log::Info("[Startup] Start-up scene ready");
        // Back from a development scene (its Escape leads here): the player is signed in and the
        // data loaded, so the menu comes back without the clip, the cover and a second login.
        if (engine::App::Current().FindLocal<MenuReached>() != nullptr) {
            engine::log::Info("[Startup] The menu was reached before: straight back to it");
            engine::Scenes::Load("MainScene");
            return;
        }
        if (!_projectInitializer) return;
        ProjectInitializer::RoutineFactory closeSplash;
        if (_splashScreenPlayer) {
            UI::Popups::SplashPopup& splash = _splashScreenPlayer->ZanbrelLogo();
            _splashScreenPlayer->TarvexLogo(splash);
            closeSplash = [popup = engine::Ref<UI::Popups::SplashPopup>(splash)] { return CloseSplash(popup); };
        }
        _projectInitializer->Initialize(std::move(closeSplash), [] { return LoadMainScene(); });
    }

private:
    // Starts the fade on the popup's own routine and returns: the initializer goes at once, so a
    // player who leaves the menu before the fade is over comes back through a start-up that runs.
    static engine::Routine CloseSplash(engine::Ref<UI::Popups::SplashPopup> popup) {
        // The Ref is a by-value parameter, so the coroutine holds its own copy and does not depend
        // on the lambda that made it.
        if (popup) popup->CloseAsync();
        co_return;
    }

    static engine::Routine LoadMainScene() {
        engine::Scenes::Load("MainScene");
        co_await engine::Wait::Until([] { return engine::Scenes::Active().Name() == "MainScene"; });
        engine::App::Current().Local<MenuReached>();
    }

    engine::Ref<SplashScreenPlayer> _splashScreenPlayer;
    engine::Ref<ProjectInitializer> _projectInitializer;
};

LoadingBar& BuildLoadingBar(Node& parent) {
    Node& card = parent.AddChild("Loading");
    card.AddComponent<engine::UiRect>().Place({0.5f, 0.0f}, {960.0f, 300.0f}, {0.0f, 120.0f});
    build::Rounded(card, 56.0f, kCard);
    engine::Label& status = build::Text(build::Box(card, "Load", {60, 170, 900, 250}), "Loading…", 44.0f, kInk,
                                        engine::FontFace::Bold, engine::HAlign::Center);
    Node& progress = build::Box(card, "Progress", {60, 60, 900, 130});
    build::Rounded(progress, 35.0f, Rgb(0xece6ff));
    Node& fill = progress.AddChild("Fill");
    auto& fillRect = fill.AddComponent<engine::UiRect>();
    fillRect.Stretch();
    fillRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    build::Rounded(fill, 35.0f, kCoral);
    return progress.AddComponent<LoadingBar>(fillRect, status);
}

}  // namespace

void BuildStartupScene(engine::Scene& scene) {
    Node& safe = BuildBackdrop(scene);
    Node& title = safe.AddChild("Title");
    title.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {960.0f, 230.0f}, {0.0f, -80.0f});
    build::Rounded(title, 56.0f, kCard);
    build::Text(build::Box(title, "Name", {40, 100, 920, 200}), "Pocket Trio", 84.0f, kInk, engine::FontFace::Bold,
                engine::HAlign::Center);
    build::Text(build::Box(title, "Tagline", {40, 30, 920, 95}), "Three mini-games · one collection", 40.0f, kMuted,
                engine::FontFace::Regular, engine::HAlign::Center);
    LoadingBar& bar = BuildLoadingBar(safe);

    scene.CreateNode("SoundManager").AddComponent<Audio::SoundManager>();  // survives scene loads
    AdsManager& ads = AdsManager::Create(scene);                           // survives scene loads
    ads.SetNoNetworkPrompt(
        [](std::function<void()> dismissed) { UI::Popups::PopupsController::Instance().NoInternetPopup(std::move(dismissed)); });
    if (CloudServices::Push()) PushNotifications::PushNotificationsController::Create(scene, CloudServices::Push());
    Node& connection = scene.CreateNode("ConnectionWorker");
    connection.AddComponent<ReachabilityCheck>();
    connection.AddComponent<ConnectionWorker>();
    auto& initializer = scene.CreateNode("ProjectInitializer").AddComponent<ProjectInitializer>(engine::Ref<LoadingBar>(bar));
    auto& splash = scene.CreateNode("SplashScreenPlayer").AddComponent<SplashScreenPlayer>();
    scene.CreateNode("Startup").AddComponent<InitSceneInitialiseController>(splash, initializer);
}

}  // namespace scenes
