#pragma once
// Forwards the trigger contacts of its node's collider as events, for objects whose contacts are
// handled elsewhere (a pickup's look reports to the game that owns it). On waking it makes that
// collider a trigger volume.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/collider.h"

namespace Utils {

class TriggerColliderWrapper final : public engine::Component {
public:
    engine::Event<engine::Collider&> OnTriggerEnterEvent;
    engine::Event<engine::Collider&> OnTriggerStayEvent;
    engine::Event<engine::Collider&> OnTriggerExitEvent;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override { OnTriggerEnterEvent.Raise(other); }
    void OnTriggerStay(engine::Collider& other) override { OnTriggerStayEvent.Raise(other); }
    void OnTriggerExit(engine::Collider& other) override { OnTriggerExitEvent.Raise(other); }
};

}  // namespace Utils
