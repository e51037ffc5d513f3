/*
 * Waits for the main scene, loads the gallery over it, then runs the shared steps in the order
 * their popups come and reports the payout.
 */
#include "game/autoplay/end_of_game_scenario.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/scenes/end_of_game_gallery.h"

#include "engine/core/scene.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace Autoplay {

engine::Routine PlayEndOfGame(Bot& bot) {
    const std::string menu = "MainScene";
    const std::string gallery(scenes::kEndOfGameGalleryScene);
    co_await bot.WaitForScene(menu);
    engine::Scenes::Load(gallery);
    co_await bot.WaitForScene(gallery);
    co_await bot.WaitFrames(30);
    // The step takes a C string, so the constant's characters must end in a null.
    co_await EndOfGameSteps::PauseAndResume(bot, scenes::kEndOfGameGalleryPause.data());
    bool revived = false;
    co_await EndOfGameSteps::Revive(bot, true, revived);
    EndOfGameSteps::Payout payout;
    co_await EndOfGameSteps::CollectRewards(bot, true, payout);
    // The flag prints as a word, for example "score=120 coins=+60 video=true".
    bot.Finish(fmt::format("score={} coins=+{} video={}", payout.score, payout.coins, payout.videoWatched));
}

}  // namespace Autoplay
