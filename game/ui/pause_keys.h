#pragma once
// A mini-game's pause for a desktop player. Escape presses the pause button while the game runs;
// with a popup open, Escape and Enter press its back and default buttons (the pause popup's
// Resume), as they do in the menus. While the pause cannot be used (a tutorial runs, or the button
// is switched off) the button stays in its place, so the HUD around it never shifts, but faded and
// without its lip rather than looking live.
//
//   UI::AddPauseKeys(safe, *pauseButton);

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace UI {

// Adds the keys (a KeyboardNavigation) and the fading to `host`, which must not be `pause`'s own
// node nor one of its parents' nodes that get hidden.
void AddPauseKeys(engine::Node& host, engine::Button& pause);

}  // namespace UI
