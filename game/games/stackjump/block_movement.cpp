/*
 * Slides a block's moving part along local x toward 0 in physics steps and reports how the slide
 * ended. A contact forwarded by the part's trigger wrapper goes through OnContact to Stop, while
 * an undisturbed slide ends in FixedUpdate, which raises the shared centred event and then calls
 * Stop as well. ResetWithPositionAndRotation places the block's own node and Reset pulls the part
 * back out, so one block can be used again.
 */
#include "game/games/stackjump/block_movement.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/games/stackjump/tutorial.h"
#include "game/utils/trigger_collider_wrapper.h"

namespace StackJump {

namespace {
struct BlockEvents {
    engine::Event<> event;
};
}  // namespace

engine::Event<>& BlockMovement::OnBlockCenteredEvent() { return engine::App::Current().Local<BlockEvents>().event; }

BlockMovement::BlockMovement(engine::Node& blockTransform, float startingDistance)
    : _blockTransform(blockTransform), _startingDistance(startingDistance) {}

void BlockMovement::Awake() {
    OnBlockStoppedEvent.Reserve(2);  // a pickup put on this block during play subscribes
    if (auto* wrapper = _blockTransform->GetComponent<Utils::TriggerColliderWrapper>()) {
        _onContact = wrapper->OnTriggerEnterEvent.Add([this](engine::Collider& other) { OnContact(other); });
    }
}

void BlockMovement::Stop() {
    _isMoving = false;
    OnBlockStoppedEvent.Raise();
}

void BlockMovement::ResetWithPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    GetNode().SetLocalPosition(position);
    GetNode().SetLocalRotation(rotation);
    Reset();
}

void BlockMovement::Reset() {
    GetNode().SetActive(true);
    _isMoving = true;
    const glm::vec3 local = _blockTransform->LocalPosition();
    _blockTransform->SetLocalPosition({_startingDistance, local.y, local.z});
}

void BlockMovement::OnContact(const engine::Collider& other) {
    // The tutorial's volume sits where the blocks pass; they slide through it.
    if (other.GetNode().GetComponent<Tutorial>() != nullptr) {
        return;
    }
    Stop();
}

void BlockMovement::FixedUpdate() {
    if (!_isMoving) {
        return;
    }
    const float step = _speed * engine::Time::FixedDeltaTime();
    glm::vec3 local = _blockTransform->LocalPosition();
    // At speed 5 and a 0.02 s step the part moves 0.1; from x = 0.05 that would pass the axis, so
    // the slide ends here instead.
    if (local.x - step > 0.0f) {
        local.x -= step;
        _blockTransform->SetLocalPosition(local);
        return;
    }
    // Both events go out before the snap to the axis, so their handlers still see the part short
    // of it, and the centred handlers still see IsMoving as true.
    OnBlockCenteredEvent().Raise();
    Stop();
    _blockTransform->SetLocalPosition({0.0f, local.y, 0.0f});
}

}  // namespace StackJump
