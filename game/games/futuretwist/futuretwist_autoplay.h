#pragma once
// The FutureTwist bots: "futuretwist-tutorial" plays the tutorial to its end; "futuretwist" plays
// it too if it is still due, then runs for at least two zones (at full skill), stops tapping, falls,
// declines the revive, collects its coins and is back in "MainScene".

namespace FutureTwist {

void RegisterAutoplayScenarios();

}  // namespace FutureTwist
