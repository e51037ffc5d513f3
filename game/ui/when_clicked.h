#pragma once
// Wires a button to an action for as long as the button is enabled, the usual need of a screen
// built in code: no subscription to hold, nothing left behind when the screen goes.
//
//   UI::WhenClicked(build::PushButton(root, "Play", "Play", {80, 220, 1000, 360}, kCoral, kWhite),
//                   [] { engine::Scenes::Load("StackJump"); });

#include <functional>

namespace engine {
class Button;
}

namespace UI {

void WhenClicked(engine::Button& button, std::function<void()> action);

}  // namespace UI
