/*
 * Binds the scenario names, as given after `--autoplay`, to the routines that play them, so a new
 * routine can be asked for by name once it has a line here.
 */
#include "game/autoplay/scenarios.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/eggs_scenario.h"
#include "game/autoplay/end_of_game_scenario.h"
#include "game/autoplay/futuretwist_bot.h"
#include "game/autoplay/leaderboards_scenario.h"
#include "game/autoplay/run_bot.h"
#include "game/autoplay/settings_scenario.h"
#include "game/autoplay/stackjump_bot.h"
#include "game/autoplay/tour_scenario.h"
#include "game/autoplay/wallet_scenario.h"

namespace Autoplay {

void RegisterScenarios() {
    // Each flow adds its scenario here as it lands: RegisterScenario("run", PlayRun); ...
    RegisterScenario("endofgame", PlayEndOfGame);
    RegisterScenario("run", Games::Run::PlayRun);
    RegisterScenario("stackjump", PlayStackJump);
    // FutureTwist registers from a function of its own, so what it adds does not show in this
    // list.
    FutureTwist::RegisterAutoplayScenarios();
    RegisterScenario("eggs", PlayEggs);
    RegisterScenario("settings", PlaySettings);
    RegisterScenario("leaderboards", PlayLeaderboards);
    RegisterScenario("tour", PlayTour);
    RegisterScenario("wallet", PlayWallet);
}

}  // namespace Autoplay
