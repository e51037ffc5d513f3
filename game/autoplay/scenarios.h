#pragma once
// Registers every autoplay scenario the game has (one line per mini-game or flow).

namespace Autoplay {

void RegisterScenarios();

}  // namespace Autoplay
