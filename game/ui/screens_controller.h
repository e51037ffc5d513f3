#pragma once
// The screen stack of the main scene: the top screen is the one on show, those beneath are hidden.
// Screens are created from their templates on first use and kept: hiding one (back navigation)
// keeps its instance and its state for the next OpenScreen of its type, closing one destroys it.
// The bottom screen (Main, opened first by the scene) can be neither hidden nor closed.
//
//   auto& screens = container.AddComponent<UI::ScreensController>(container, std::vector<UI::ScreenData>{
//       {EScreen::Main, "Screens/MainScreen"}, {EScreen::LeaderBoard, "Screens/LeaderboardsScreen"}});
//   UI::ScreensController::Instance()->OpenScreen(EScreen::LeaderBoard);
//   auto* unlock = screens.CurrentScreenAs<CharacterUnlockScreen>();   // right after opening it
//
// One controller per main-scene load; it takes the static slot in Awake when the slot is empty or
// its holder has gone with its scene.

#include "game/ui/base_screen.h"
#include "game/ui/screen_type.h"

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace UI {

// One entry of the authored screen list: the screen type and the path of its template. The
// template's root carries the screen component, whose Type() must be `type`.
struct ScreenData {
    EScreen type = EScreen::None;
    std::string templatePath;
};

class ScreensController final : public engine::Component {
public:
    ScreensController(engine::Node& containerForScreens, std::vector<ScreenData> screenDataList);

    // The live controller of the main scene, or nullptr outside it.
    static ScreensController* Instance();

    // Shows the screen of `type` on top (creating it on first use) and hides the one beneath. An
    // unknown type logs "Can't open screen {type}" and changes nothing. Throws std::logic_error when
    // the template's root has no screen of that type.
    void OpenScreen(EScreen screenType);
    // Destroys the top screen and shows the one beneath.
    void CloseCurrentScreen();
    // Takes the top screen off the stack, keeping its instance, and shows the one beneath.
    void HideCurrentScreen();

    // The top of the stack, or nullptr when it is empty.
    BaseScreen* CurrentScreen() const;
    template <typename T>
    T* CurrentScreenAs() const {
        return dynamic_cast<T*>(CurrentScreen());
    }
    std::size_t StackSize() const { return _screensStack.size(); }
    // True when a screen of `type` was given to this controller (OpenScreen can show it).
    bool HasScreen(EScreen type) const { return _templates.contains(type); }

    void Awake() override;

private:
    enum class Leave : std::uint8_t { Close, Hide };
    BaseScreen* Create(EScreen type, const std::string& templatePath);
    void LeaveCurrentScreen(Leave how);

    engine::Ref<engine::Node> _containerForScreens;
    std::vector<ScreenData> _screenDataList;
    std::map<EScreen, std::string> _templates;                        // from _screenDataList, in Awake
    std::map<EScreen, engine::Ref<BaseScreen>> _instantiatedScreensDict;  // at most one live screen per type
    std::vector<engine::Ref<BaseScreen>> _screensStack;               // back() is the current screen
};

}  // namespace UI
