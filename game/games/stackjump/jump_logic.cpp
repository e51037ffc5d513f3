/*
 * Moves its node through a jump by reading a height curve over the jump's duration, both scaled by
 * the tuning row the blocks controller holds. Jump records the start and callbacks, FixedUpdate
 * advances the clock, and Step places the node, reports once when the fall begins and once when
 * the time is up. The point where the fall begins is found once, in the constructor, as a fraction
 * of the jump.
 */
#include "game/games/stackjump/jump_logic.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/config/config_manager.h"
#include "game/games/stackjump/blocks_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace StackJump {

JumpLogic::JumpLogic(engine::AnimationCurve curve, BlocksController& blocksController)
    : _curve(std::move(curve)), _blocksController(blocksController) {
    ComputeZeroDerivativePoint();
}

// Read afresh at every step, so a stage change during a jump alters its duration and height from
// the next step on.
float JumpLogic::JumpTimeInSeconds() const {
    return ConfigData::ConfigManager::StackGameConfig().BaseJumpDuration *
           _blocksController->Settings().JumpBaseDurationMultiplier;
}

float JumpLogic::Height() const {
    return ConfigData::ConfigManager::StackGameConfig().BaseJumpHeight * _blocksController->Settings().JumpBaseHeightMultiplier;
}

float JumpLogic::HeightAt(float elapsed) const {
    const float time = JumpTimeInSeconds();
    return elapsed > time ? 0.0f : _curve.Evaluate(elapsed / time) * Height();
}

// Slope between two points Accuracy either side of x, cut off at the curve's ends, where it
// becomes one-sided. A curve with no width gives 0 instead of dividing by zero.
float JumpLogic::Differentiate(float x) const {
    const float a = std::max(_curve.StartTime(), x - Accuracy);
    const float b = std::min(_curve.EndTime(), x + Accuracy);
    if (b <= a) {
        return 0.0f;
    }
    return (_curve.Evaluate(b) - _curve.Evaluate(a)) / (b - a);
}

void JumpLogic::ComputeZeroDerivativePoint() {
    // Exactly level in practice: a flat top between two equal keys.
    constexpr float kAbsolute = 4.0f * std::numeric_limits<float>::denorm_min();
    const int steps = static_cast<int>(1.0f / Accuracy);
    for (int i = 0; i < steps; ++i) {
        const float x = static_cast<float>(i) * Accuracy;
        if (std::fabs(Differentiate(x)) <= kAbsolute) {
            _zeroDerivativePoint = x;
            return;
        }
    }
}

// A jump begun during another replaces its callbacks, which are then not called, and starts from
// the node's present position.
void JumpLogic::Jump(std::function<void()> onStartFalling, std::function<void()> onComplete) {
    _onStartFalling = std::move(onStartFalling);
    _onComplete = std::move(onComplete);
    _start = GetNode().LocalPosition();
    _elapsed = 0.0f;
    _falling = false;
    _jumping = true;
    Step();
}

void JumpLogic::FixedUpdate() {
    if (!_jumping) {
        return;
    }
    _elapsed += engine::Time::FixedDeltaTime();
    Step();
}

void JumpLogic::Step() {
    const float time = JumpTimeInSeconds();
    // The end writes no position: the node stays where the last step within the time put it.
    if (_elapsed > time) {
        _jumping = false;
        // Moved out first: the callback may start the next jump.
        const std::function<void()> done = std::exchange(_onComplete, nullptr);
        _onStartFalling = nullptr;
        if (done) {
            done();
        }
        return;
    }
    // With a 0.6 s jump and a level point at 0.5, the fall is reported at the first step past 0.3
    // s.
    if (_elapsed / time > _zeroDerivativePoint && !_falling) {
        _falling = true;
        if (_onStartFalling) {
            _onStartFalling();
        }
        if (!_jumping) {
            return;  // the callback stopped or restarted the jump
        }
    }
    // Measured from _start and not added to the last position, so rounding doesn't build up over
    // the steps.
    GetNode().SetLocalPosition(_start + glm::vec3(0.0f, _curve.Evaluate(_elapsed / time) * Height(), 0.0f));
}

void JumpLogic::Reset() {
    _jumping = false;
    _onStartFalling = nullptr;
    _onComplete = nullptr;
    glm::vec3 position = GetNode().LocalPosition();
    // Settles a node resting just above a whole level: 5.08 becomes 5, while 5.3 stays. Truncation
    // drops the fraction, so 4.95 is compared with 4 and stays too.
    const float whole = std::trunc(position.y);
    if (std::fabs(position.y - whole) <= 0.1f) {
        position.y = whole;
        GetNode().SetLocalPosition(position);
    }
}

}  // namespace StackJump
