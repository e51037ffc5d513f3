#pragma once
// How a bot starts a mini-game as a player does: from the main screen, turning the game carousel
// until the game's card stands in the middle, then tapping it.

#include "engine/core/routine.h"
#include "game/shared/types.h"

namespace Autoplay {

class Bot;

// Whether a rewarded video can play: the game sees a network (a local server counts as one,
// signed in or not), as the ads manager asks before it shows one.
bool VideosCanPlay();

// On the main screen: waits for the splash to go and answers the first start's consent question
// ("no, thanks") when it comes.
engine::Routine AnswerConsentIfAsked(Bot& bot);

// Waits for the main scene, plays `game` through its card and waits for the game's scene.
engine::Routine StartFromMainScreen(Bot& bot, EMiniGame game);

}  // namespace Autoplay
