#pragma once
// Tools for the people who make the game, never in a player's menu: the engine showcase button and
// the push token line on the main screen. On with the setting "devTools=1" (off with 0); without the
// setting, on in debug builds only.

namespace UI {

bool DevToolsOn();

}  // namespace UI
