#pragma once
// Registers the templates of the end-of-game popups (retry, countdown, rewards, pause, the x2
// badge) and of the loading overlay under "Popups/" + their class names.

namespace UI::Popups {

void RegisterEndOfGamePopupTemplates();

}  // namespace UI::Popups
