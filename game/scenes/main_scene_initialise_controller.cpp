/*
 * Puts one node into the main scene with two jobs: its controller's Start decides whether to ask
 * for ad consent, and its keyboard component turns the back action into closing a screen.
 */
#include "game/scenes/main_scene_initialise_controller.h"

#include "game/ui/keyboard_navigation.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/screens_controller.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/settings.h"

namespace scenes {
namespace {

class MainSceneInitialiseController final : public engine::Component {
public:
    void Start() override {
        // A missing setting reads as 0, so only a stored 1 skips the popup call.
        if (engine::Settings::GetInt("adConsentAsked", 0) == 1) {
            return;
        }
        UI::Popups::AdExperiencePopup::ShowOnce();
    }
};

}  // namespace

void AddMainSceneInitialiseController(engine::Scene& scene) {
    engine::Node& node = scene.CreateNode("MainSceneInitialise");
    node.AddComponent<MainSceneInitialiseController>();
    // Without a popup, Escape closes the screen above the main one.
    node.AddComponent<UI::KeyboardNavigation>(UI::KeyboardNavigation::Actions{.back = [] {
        UI::ScreensController* screens = UI::ScreensController::Instance();
        // At stack size 2 the top screen closes; at 1 nothing happens, so the last screen stays.
        if (screens && screens->StackSize() > 1) {
            screens->HideCurrentScreen();
        }
    }});
}

}  // namespace scenes
