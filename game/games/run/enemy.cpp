/*
 * Slides a hazard to the opposite lane when something enters its trigger, with SetRotation arming
 * it again for reuse.
 */
#include "game/games/run/enemy.h"

#include "engine/core/node.h"
#include "engine/core/time.h"

namespace Games::Run {

void Enemy::SetRotation(ERoadSide side) {
    const float degrees = side == ERoadSide::Left ? _leftSideRotation : _rightSideRotation;
    _viewTransform->SetLocalEulerAngles({0.0f, degrees, 0.0f});
    _targetSet = false;  // placed anew by the level builder
}

void Enemy::OnTriggerEnter(engine::Collider& /*other*/) {
    _targetZ = GetNode().LocalPosition().z < 0.0f ? kRightLaneZ : kLeftLaneZ;
    _targetSet = true;
    _lineChanger.Start(GetNode(), _targetZ, _changeLineDuration);
}

void Enemy::Update() {
    // Followed each frame because the level builder sets the position after SetRotation, so the
    // lane isn't known at that call.
    if (!_targetSet) {
        _targetZ = GetNode().LocalPosition().z;
    }
    if (_lineChanger.Running()) {
        _lineChanger.Step(GetNode(), engine::Time::DeltaTime());
    }
}

}  // namespace Games::Run
