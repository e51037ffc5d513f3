#pragma once
// A mini-game's pause for a desktop player. Escape presses the pause button while the game runs;
// with a popup open, Escape and Enter press its back and default buttons (the pause popup's
// Resume), as they do in the menus. While the pause cannot be used (a tutorial runs, or the button
// is switched off) the button and its lip are hidden rather than left looking live.
//
//   UI::AddPauseKeys(safe, *pauseButton);

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI {

// Adds the keys (a KeyboardNavigation) and the hiding to `host`, which must not be `pause`'s own
// node nor one of its parents' nodes that get hidden.
void AddPauseKeys(engine::Node& host, engine::Button& pause);

}  // namespace UI
