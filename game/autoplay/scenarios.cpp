#include "game/autoplay/scenarios.h"

#include "game/autoplay/autoplay.h"

namespace Autoplay {

void RegisterScenarios() {
    // Each flow adds its scenario here as it lands: RegisterScenario("run", PlayRun); ...
}

}  // namespace Autoplay
