#include "game/autoplay/scenarios.h"

#include "game/autoplay/autoplay.h"
#include "game/meta/eggs_autoplay.h"

namespace Autoplay {

void RegisterScenarios() {
    // Each flow adds its scenario here as it lands: RegisterScenario("run", PlayRun); ...
    RegisterScenario("eggs", PlayEggs);
}

}  // namespace Autoplay
