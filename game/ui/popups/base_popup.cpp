/*
 * Ends a popup by destroying its node, either directly or from a routine that waits one frame
 * first.
 */
#include "game/ui/popups/base_popup.h"

#include "engine/core/node.h"

namespace UI::Popups {

void BasePopup::Close() { engine::Destroy(GetNode()); }

void BasePopup::CloseAsync() { StartRoutine(CloseNextFrame()); }

engine::Routine BasePopup::CloseNextFrame() {
    co_await engine::Wait::NextFrame();
    Close();
}

}  // namespace UI::Popups
