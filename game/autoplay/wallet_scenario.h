#pragma once
// `--autoplay wallet`: starts the game as a player does, signed in to the configured server, and once
// start-up has synchronised the coin record prints "coins=N player=ID [name=NAME]": the balance the
// main screen shows, the user id the server signed in and its display name when it has one. A start
// that ends offline fails, naming whether the sign-in or the coin record's sync went wrong. Run
// twice on one --data-dir it shows what an operator's coin correction did to the same player.

#include "engine/core/routine.h"

namespace Autoplay {

class Bot;

engine::Routine PlayWallet(Bot& bot);

}  // namespace Autoplay
