#pragma once
// The StackJump character's two trigger volumes: under the feet (landings) and on the body (deaths).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace StackJump {

// Every contact resets the jump; a contact with another block than the last one is an advance.
class GroundCheck final : public engine::Component {
public:
    engine::Event<> OnGroundCheckResetEvent;
    engine::Event<> OnPlayerAdvanceEvent;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Collider> _lastCollider;  // the last thing the feet touched
    bool _touched = false;                        // _lastCollider has been set once
};

class DeathCheck final : public engine::Component {
public:
    engine::Event<engine::Collider&> OnDeathEvent;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace StackJump
