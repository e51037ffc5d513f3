#pragma once
// `pockettrio --autoplay eggs`: from the main scene, buys an egg, waits for it on the egg clock,
// opens it, watches the reveal and selects the new character.

#include "engine/core/routine.h"

namespace Autoplay {
class Bot;
engine::Routine PlayEggs(Bot& bot);
}  // namespace Autoplay
