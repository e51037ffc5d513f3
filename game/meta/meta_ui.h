#pragma once
// Small UI helpers of the eggs and characters screens.

namespace engine {
class Button;
}

// Shows or hides a push button together with its lip (engine::build::PushButton makes the two as
// siblings).
void ShowPushButton(engine::Button& button, bool shown);
