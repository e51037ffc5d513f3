#pragma once
// `pockettrio --autoplay leaderboards`: opens the leaderboards from the main screen's button (after
// denying the consent popup of a first start), shows the weekly list at its top and at its end,
// turns the game carousel left from the first game and back, opens the all-time list and the games
// service's own board, and backs out to the main screen. Run against a seeded server
// (scripts/seed-leaderboard) for full lists. Offline it checks that the button shows the
// no-internet popup instead, and that OK leaves the main screen as it was.

#include "engine/core/routine.h"

namespace Autoplay {
class Bot;

engine::Routine PlayLeaderboards(Bot& bot);

}  // namespace Autoplay
