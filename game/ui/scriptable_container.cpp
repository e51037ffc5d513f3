/*
 * Awake settles which container holds the static slot that Instance() reads.
 */
#include "game/ui/scriptable_container.h"

#include "engine/core/single_instance.h"

namespace UI {

engine::Ref<ScriptableContainer> ScriptableContainer::_instance;

void ScriptableContainer::Awake() { engine::ClaimSingleInstance(*this, _instance); }

}  // namespace UI
