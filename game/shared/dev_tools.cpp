#include "game/shared/dev_tools.h"

#include "engine/storage/settings.h"

// Set for this file by game/CMakeLists.txt from the build type.
#ifndef PT_DEBUG_BUILD
#define PT_DEBUG_BUILD 0
#endif

namespace UI {

bool DevToolsOn() { return engine::Settings::GetInt("devTools", PT_DEBUG_BUILD) != 0; }

}  // namespace UI
