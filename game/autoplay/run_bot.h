#pragma once
// The Run bot: `pockettrio --autoplay run`. From "MainScene" it opens the Run scene, plays with
// taps decided from what lies ahead, dies, collects the payout and returns to "MainScene".

#include "engine/core/routine.h"

namespace Autoplay {
class Bot;
}

namespace Games::Run {

engine::Routine PlayRun(Autoplay::Bot& bot);

}  // namespace Games::Run
