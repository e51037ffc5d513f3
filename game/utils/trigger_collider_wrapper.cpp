/*
 * Makes the node's collider a trigger on waking; a node without one gets a warning in the log and
 * carries on.
 */
#include "game/utils/trigger_collider_wrapper.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace Utils {

void TriggerColliderWrapper::Awake() {
    if (engine::Collider* collider = GetComponent<engine::Collider>()) {
        collider->SetTrigger(true);
        return;
    }
    engine::log::Warning("[TriggerColliderWrapper] {} has no collider", GetNode().Name());
}

}  // namespace Utils
