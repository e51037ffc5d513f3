#pragma once
// The end-of-game flow as a bot plays it, for every mini-game's scenario:
//
//   bool revived = false;
//   co_await EndOfGameSteps::Revive(bot, /*watchVideo=*/true, revived);  // at the first death
//   if (revived) { ...play on to the second death... }
//   EndOfGameSteps::Payout payout;
//   co_await EndOfGameSteps::CollectRewards(bot, /*watchVideo=*/false, payout);
//   bot.Finish(fmt::format("score={} coins=+{}", payout.score, payout.coins));
//
// Screenshots (with --autoplay-shots): "retry", "video", "countdown", "rewards" and, after a
// watched video, "rewards-video". Each step throws (through the bot's waits) when the flow stalls.

#include "engine/core/routine.h"

#include <cstdint>

namespace Autoplay {
class Bot;
}

namespace Autoplay::EndOfGameSteps {

// At the retry popup: yes and the video watched to its end, then the countdown to the revive; or
// no (also what happens when yes meets no network: OK on the no-internet popup). `revived` tells
// which: after a refusal the rewards popup comes next.
engine::Routine Revive(Bot& bot, bool watchVideo, bool& revived);
// What the rewards popup showed: the score, and the coins of the way it was settled.
struct Payout {
    std::int64_t score = 0;
    std::int32_t coins = 0;
    bool videoWatched = false;
};

// At the rewards popup: the video for the multiplied coins (when one is ready), or Collect once it
// shows. Ends back in "MainScene" with the overlay gone.
engine::Routine CollectRewards(Bot& bot, bool watchVideo, Payout& payout);
// Opens the pause popup with `pausePath` (the game's pause button), then resumes.
engine::Routine PauseAndResume(Bot& bot, const char* pausePath);
// With a rewarded video on screen (here or after an egg's speed-up offer): waits up to
// `timeoutFrames` for its end and closes it, as a player who watched it all does.
engine::Routine WatchVideoToItsEnd(Bot& bot, std::uint64_t timeoutFrames);

}  // namespace Autoplay::EndOfGameSteps
