#pragma once
// `pockettrio --autoplay settings`: answers the consent popup of a first start (deny), opens the
// settings, turns sound off, opens the consent popup from there and backs out of both with Escape.

#include "engine/core/routine.h"

namespace Autoplay {
class Bot;

engine::Routine PlaySettings(Bot& bot);

}  // namespace Autoplay
