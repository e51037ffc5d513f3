#pragma once
// `--autoplay tour`: from a cold start, through the splash and the consent question, opens every
// screen and popup the main screen leads to, first in English and then in Spanish, with a
// screenshot of each (DIR/en-01-splash.png ...). The steps are one table in tour_scenario.cpp: a
// new screen is one more row.

#include "engine/core/routine.h"

namespace Autoplay {

class Bot;

engine::Routine PlayTour(Bot& bot);

}  // namespace Autoplay
