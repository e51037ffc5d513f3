/*
 * Compares world x with a mark that moves on by fixed steps from the starting position, so
 * overshoot in one frame isn't lost.
 */
#include "game/games/run/distance_score.h"

#include "engine/core/node.h"

namespace Games::Run {

void DistanceScore::Start() { _nextAward = GetNode().WorldPosition().x + _scoreIncrement; }

void DistanceScore::Update() {
    if (GetNode().WorldPosition().x > _nextAward) {
        _nextAward += _scoreIncrement;
        CollectScore.Raise(_pointsPerIncrement);
    }
}

}  // namespace Games::Run
