/*
 * Holds the Component members that need the App's state: switching a component on or off goes
 * through Lifecycle::Refresh, and routine calls go to the current App's scheduler.
 */
#include "engine/core/component.h"

#include "engine/core/app_internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    Lifecycle::Refresh(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) {
        return {};
    }
    // Tests the flags rather than _live, so an enabled component can already start routines from
    // Awake, before OnEnable.
    if (_destroying || !_enabled || !_node->ActiveInTree()) {
        log::Warning("[Engine] Routine not started: '{}' is inactive or disabled", _node->Name());
        return {};
    }
    return AppInternals::Current().routines.Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (id) {
        AppInternals::Current().routines.Stop(id);
    }
}

void Component::StopAllRoutines() { AppInternals::Current().routines.StopAll(*this); }

}  // namespace engine
