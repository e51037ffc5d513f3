#pragma once
// The scripted jump of the StackJump character: a vertical move along an authored height curve,
// scaled in time and height by the current stage's tuning, advanced once per physics step. x of the
// curve is the fraction of the jump time, y the fraction of the jump height.
//
// The jump is stepped from FixedUpdate rather than a routine, so starting one allocates nothing.

#include "engine/anim/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/vec3.hpp>

#include <functional>

namespace StackJump {

class BlocksController;

class JumpLogic final : public engine::Component {
public:
    static constexpr float Accuracy = 1e-6f;

    JumpLogic(engine::AnimationCurve curve, BlocksController& blocksController);

    // Starts a jump from the current position, dropping any jump in progress without its callbacks.
    // `onStartFalling` runs once as the jump passes the apex, `onComplete` when its time runs out;
    // either may be empty.
    void Jump(std::function<void()> onStartFalling, std::function<void()> onComplete);
    // Stops the jump in progress (no callback) and snaps the height to a whole number within 0.1.
    void Reset();

    bool IsJumping() const { return _jumping; }
    float JumpTimeInSeconds() const;
    float Height() const;
    float ZeroDerivativePoint() const { return _zeroDerivativePoint; }
    // How far above its start a jump stands `elapsed` seconds in, at the current stage.
    float HeightAt(float elapsed) const;

    // The curve's slope at x, by a central difference clamped to the curve's keys.
    float Differentiate(float x) const;
    // Looks for the first level point below x = 1; keeps the previous value when there is none.
    void ComputeZeroDerivativePoint();

    void FixedUpdate() override;

private:
    void Step();

    engine::AnimationCurve _curve;
    engine::Ref<BlocksController> _blocksController;
    float _zeroDerivativePoint = 0.5f;
    // The running jump; set by Jump, cleared by Reset, a new Jump or the end of its time.
    bool _jumping = false;
    bool _falling = false;
    float _elapsed = 0.0f;
    glm::vec3 _start{0.0f};
    std::function<void()> _onStartFalling;
    std::function<void()> _onComplete;
};

}  // namespace StackJump
