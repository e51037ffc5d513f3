#pragma once
// The one state machine every character look runs: its parameters, states, transitions and the
// reports on its states. Built once and shared read-only.
//
//   Idle <-> Run on "Move"; any living state -> Death on "OnDeath", -> Hit on "OnHit";
//   Hit, FallingEnd -> Run or Idle when done; Jumping -> Falling when done; Death -> Run on "Move"
//   (a revive switches running back on). Death reports its End (AnimationClipKey::Death) at 0.95 of
//   its clip; Jumping reports the End of PrepareToJump at 0.3.

#include "engine/anim/state_graph.h"

#include <memory>

namespace Game::Animation {

std::shared_ptr<const engine::StateGraph> CharacterStateGraph();

}  // namespace Game::Animation
