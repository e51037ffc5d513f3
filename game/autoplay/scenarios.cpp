#include "game/autoplay/scenarios.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/stackjump_bot.h"

namespace Autoplay {

void RegisterScenarios() {
    // Each flow adds its scenario here as it lands: RegisterScenario("run", PlayRun); ...
    RegisterScenario("stackjump", PlayStackJump);
}

}  // namespace Autoplay
