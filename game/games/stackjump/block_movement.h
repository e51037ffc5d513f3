#pragma once
// One block of the tower. The block object stays on the tower's axis at its level; its moving part
// slides along local -x from `_startingDistance` to 0 in physics steps, and stops where it is when
// anything but the tutorial's volume enters its trigger.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace StackJump {

class BlockMovement final : public engine::Component {
public:
    // Raised by any block that slides all the way to the axis. Process-wide, as every block raises it.
    // The current App's.
    static engine::Event<>& OnBlockCenteredEvent();
    // Raised whenever this block stops.
    engine::Event<> OnBlockStoppedEvent;

    explicit BlockMovement(engine::Node& blockTransform, float startingDistance = 7.5f);

    engine::Node& BlockTransform() const { return *_blockTransform; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    bool IsMoving() const { return _isMoving; }

    void Stop();
    void Restart() { _isMoving = true; }
    void ResetWithPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    void Reset();

    // Called by the moving part's trigger.
    void OnContact(const engine::Collider& other);

    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Node> _blockTransform;
    float _startingDistance;
    float _speed = 0.0f;
    bool _isMoving = true;
    engine::Subscription _onContact;  // the moving part's trigger, when it forwards one
};

}  // namespace StackJump
