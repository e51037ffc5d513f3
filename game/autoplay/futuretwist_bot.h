#pragma once
// The FutureTwist bots: "futuretwist-tutorial" plays the tutorial to its end; "futuretwist" plays
// it too if it is still due, then runs as its player model lets it (see PlayerModel) until the
// runner falls or dies, takes or declines the revive and the video as its player chooses, collects
// its coins and is back in "MainScene".

namespace FutureTwist {

class LevelManager;

void RegisterAutoplayScenarios();

// Whether a player who looks ahead twists now: a wall or spikes stand on top within the distance
// the runner covers during a turn, no turn is running, and a turn would not bring spikes up under
// it. Also drives the benchmark's player.
bool ShouldTwist(LevelManager& hub);

}  // namespace FutureTwist
