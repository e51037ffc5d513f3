#pragma once
// "endofgame": the end-of-game flow on its gallery scene: pause and resume, a revive for a watched
// video with its countdown, then the rewards multiplied by a second video.

#include "engine/core/routine.h"

namespace Autoplay {
class Bot;

engine::Routine PlayEndOfGame(Bot& bot);

}  // namespace Autoplay
