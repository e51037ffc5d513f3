#pragma once

namespace scenes {

// Registers every scene of the game by name and build index: 0 the start-up scene, 1 "MainScene",
// then "StackJump", "Run" and "FutureTwist".
void RegisterScenes();

}  // namespace scenes
