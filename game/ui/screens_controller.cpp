/*
 * Keeps two records in step: a map from type to live screen, and a stack of the screens opened.
 * OpenScreen takes a screen from the map or has Create build one, hides the old top and pushes the
 * new one; both ways of leaving run through LeaveCurrentScreen, which pops the top and shows what
 * lies beneath. Awake has to run before the first OpenScreen, since it fills the template table
 * that opening reads.
 */
#include "game/ui/screens_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/instance_slot.h"
#include "engine/core/single_instance.h"
#include "engine/storage/resources.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace UI {

ScreensController* ScreensController::Instance() { return engine::InstanceSlot<ScreensController>().Get(); }

ScreensController::ScreensController(engine::Node& containerForScreens, std::vector<ScreenData> screenDataList)
    : _containerForScreens(containerForScreens), _screenDataList(std::move(screenDataList)) {}

void ScreensController::Awake() {
    engine::ClaimSceneInstance(*this, engine::InstanceSlot<ScreensController>());
    for (const ScreenData& data : _screenDataList) {
        _templates.insert_or_assign(data.type, data.templatePath);  // a later entry replaces an earlier one
    }
}

BaseScreen* ScreensController::CurrentScreen() const { return _screensStack.empty() ? nullptr : _screensStack.back().Get(); }

void ScreensController::OpenScreen(EScreen screenType) {
    BaseScreen* screen = nullptr;
    // An entry whose screen is gone counts as missing: the type falls through to its template, and
    // Create overwrites the entry.
    if (const auto live = _instantiatedScreensDict.find(screenType); live != _instantiatedScreensDict.end() && live->second) {
        screen = live->second.Get();
        if (screen == CurrentScreen()) {
            return;  // already on show: hiding it under itself would leave a blank screen
        }
        screen->Show();
    } else if (const auto found = _templates.find(screenType); found != _templates.end()) {
        screen = Create(screenType, found->second);
    }
    if (!screen) {
        engine::log::Error("Can't open screen {}", ToString(screenType));
        return;
    }
    // The old top is hidden only now, when the new screen is certain, so an unknown type or a
    // throw from Create leaves the stack and the screen on show as they were.
    if (BaseScreen* top = CurrentScreen()) {
        top->Hide();
    }
    _screensStack.emplace_back(screen);
}

BaseScreen* ScreensController::Create(EScreen type, const std::string& templatePath) {
    if (!_containerForScreens) {
        throw std::logic_error("ScreensController: its screen container has gone; give it a node of its own scene");
    }
    engine::Node& root = engine::Resources::Instantiate(templatePath, *_containerForScreens);
    auto* screen = root.GetComponent<BaseScreen>();
    // On a mismatch the fresh node goes to Destroy before the throw, so no stray copy is left in
    // the container and nothing enters the map.
    if (!screen || screen->Type() != type) {
        engine::Destroy(root);
        throw std::logic_error(fmt::format("Screen template '{}' has no {} screen on its root node", templatePath, ToString(type)));
    }
    screen->Open();
    _instantiatedScreensDict.insert_or_assign(type, engine::Ref<BaseScreen>(screen));
    return screen;
}

void ScreensController::CloseCurrentScreen() { LeaveCurrentScreen(Leave::Close); }

void ScreensController::HideCurrentScreen() { LeaveCurrentScreen(Leave::Hide); }

void ScreensController::LeaveCurrentScreen(Leave how) {
    // With one entry or none the call only logs, so the pop below always leaves at least one.
    if (_screensStack.size() <= 1) {
        engine::log::Error("{}", how == Leave::Close ? "You can't close last screen" : "You can't hide last screen");
        return;
    }
    // A copy, not a reference, because pop_back destroys the element it came from.
    const engine::Ref<BaseScreen> top = _screensStack.back();
    _screensStack.pop_back();
    if (BaseScreen* screen = top.Get(); screen && how == Leave::Close) {
        // Erased while the screen can still be asked for its type; the next OpenScreen of that
        // type then builds a new one.
        _instantiatedScreensDict.erase(screen->Type());
        screen->Close();
    } else if (screen) {
        screen->Hide();  // kept in the map: the next OpenScreen of its type shows it as it was
    }
    if (BaseScreen* next = CurrentScreen()) {
        next->Show();
    }
}

}  // namespace UI
