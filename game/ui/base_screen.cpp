/*
 * Gives screens their default behaviour: showing and hiding switch the root node's active state,
 * closing destroys it, and going back is passed to ScreensController, or logged as an error
 * without one.
 */
#include "game/ui/base_screen.h"

#include "game/ui/screens_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace UI {

void BaseScreen::Show() { GetNode().SetActive(true); }

void BaseScreen::Hide() { GetNode().SetActive(false); }

void BaseScreen::Close() { engine::Destroy(GetNode()); }

void BaseScreen::HideScreen() {
    if (ScreensController* screens = ScreensController::Instance()) {
        screens->HideCurrentScreen();
        return;
    }
    engine::log::Error("[UI] {} has no screens controller to go back with", GetNode().Name());
}

}  // namespace UI
