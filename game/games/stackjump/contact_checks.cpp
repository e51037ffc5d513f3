#include "game/games/stackjump/contact_checks.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace StackJump {

void GroundCheck::OnTriggerEnter(engine::Collider& other) {
    OnGroundCheckResetEvent.Raise();
    // A block gone since is "different" too: the handle compares as empty.
    if (_touched && !(_lastCollider == &other)) {
        OnPlayerAdvanceEvent.Raise();
    }
    _lastCollider = other;
    _touched = true;
}

void DeathCheck::OnTriggerEnter(engine::Collider& other) {
    engine::log::Info("DEATH TRIGGER ENTERED");
    OnDeathEvent.Raise(other);
}

}  // namespace StackJump
