#pragma once
// Registers the template of every popup class under "Popups/" + its class name. Call it once the
// App exists, with the scenes.

namespace UI::Popups {

void RegisterPopupTemplates();

}  // namespace UI::Popups
