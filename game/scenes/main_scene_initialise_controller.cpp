#include "game/scenes/main_scene_initialise_controller.h"

#include "game/ui/keyboard_navigation.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/splash_popup.h"
#include "game/ui/screens_controller.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/storage/settings.h"

namespace scenes {
namespace {

class MainSceneInitialiseController final : public engine::Component {
public:
    void Start() override {
        if (engine::Settings::GetInt("adConsentAsked", 0) == 1) {
            return;
        }
        StartRoutine(ShowConsentAfterSplash());
    }

private:
    // On a first start the main scene comes in under the splash: the question waits until the clip
    // and the splash's fade are over, so it is never asked over them.
    static engine::Routine ShowConsentAfterSplash() {
        co_await engine::Wait::Until(
            [] { return UI::Popups::PopupsController::Instance().Find<UI::Popups::SplashPopup>() == nullptr; });
        UI::Popups::AdExperiencePopup::ShowOnce();
    }
};

}  // namespace

void AddMainSceneInitialiseController(engine::Scene& scene) {
    engine::Node& node = scene.CreateNode("MainSceneInitialise");
    node.AddComponent<MainSceneInitialiseController>();
    // Without a popup, Escape closes the screen above the main one, or asks to quit on it.
    node.AddComponent<UI::KeyboardNavigation>(UI::KeyboardNavigation::Actions{.back = UI::BackOutOfScreens});
}

}  // namespace scenes
