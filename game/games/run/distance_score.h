#pragma once
// Points for distance: one award each time the runner passes the next mark, _scoreIncrement
// metres apart; at most one award a frame, so a long frame catches up over the following ones.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Games::Run {

class DistanceScore final : public engine::Component {
public:
    explicit DistanceScore(float scoreIncrement = 5.0f, int pointsPerIncrement = 1)
        : _scoreIncrement(scoreIncrement), _pointsPerIncrement(pointsPerIncrement) {}

    engine::Event<int> CollectScore;

    void Start() override;
    void Update() override;

private:
    float _scoreIncrement;
    int _pointsPerIncrement;
    float _nextAward = 0.0f;  // set on the first frame
};

}  // namespace Games::Run
