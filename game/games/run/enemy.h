#pragma once
// A hazard that jumps to the other lane when the runner comes near: anything entering its own
// trigger volume (sized by the scene to reach ahead of it) starts a lane change. The enemy's body,
// which hurts, is a child carrying a Pickup.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/games/run/line_changer.h"
#include "game/games/run/road_side.h"

namespace Games::Run {

class Enemy final : public engine::Component {
public:
    Enemy(engine::Node& viewTransform, float changeLineDuration, float leftSideRotation = 180.0f, float rightSideRotation = 0.0f)
        : _changeLineDuration(changeLineDuration),
          _viewTransform(viewTransform),
          _leftSideRotation(leftSideRotation),
          _rightSideRotation(rightSideRotation) {}

    void SetRotation(ERoadSide side);
    void OnTriggerEnter(engine::Collider& other) override;
    void Update() override;
    void OnDisable() override { _lineChanger = {}; }

    // Where it is heading: its lane's z once any running jump ends. For bots deciding a lane.
    float TargetZ() const { return _targetZ; }
    bool Jumping() const { return _lineChanger.Running(); }
    // Set off since it was placed: it will not jump again unless something enters anew.
    bool Triggered() const { return _targetSet; }

private:
    float _changeLineDuration;
    engine::Ref<engine::Node> _viewTransform;
    float _leftSideRotation;
    float _rightSideRotation;
    LineChanger _lineChanger;
    float _targetZ = 0.0f;  // set by a jump; the node's own z until the first one
    bool _targetSet = false;
};

}  // namespace Games::Run
