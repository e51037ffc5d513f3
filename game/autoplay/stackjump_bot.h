#pragma once
// The StackJump bot: `pockettrio --autoplay stackjump`.

#include "engine/core/routine.h"

namespace Autoplay {

class Bot;

// From "MainScene": plays StackJump with jumps timed from the incoming block (perfect stacks at full
// skill) to at least block 25, stops and dies, takes the revive, plays a few more blocks, dies again,
// collects and is back in "MainScene". Prints "score=S blocks=B perfect=P coins=+C frames=F".
engine::Routine PlayStackJump(Bot& bot);

}  // namespace Autoplay
