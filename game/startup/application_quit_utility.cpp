/*
 * Raises one event per App when the application is paused and again when it quits, through a
 * component created on first demand.
 */
#include "game/startup/application_quit_utility.h"

#include "engine/core/app.h"
#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"

namespace {
// The current App's: what a handler subscribed to outlives neither the App nor its scenes.
struct QuitEvent {
    engine::Event<> event;
};
engine::Event<>& Event() { return engine::App::Current().Local<QuitEvent>().event; }
}  // namespace

engine::Event<>& ApplicationQuitUtility::OnApplicationQuitEvent() {
    if (!engine::InstanceSlot<ApplicationQuitUtility>()) {
        engine::Scenes::Active().CreateNode("ApplicationQuitGO").AddComponent<ApplicationQuitUtility>();
    }
    return Event();
}

void ApplicationQuitUtility::Awake() {
    // Only the instance that claims the slot listens for the quit; a second listener would raise
    // the event twice.
    if (engine::ClaimSingleInstance(*this, engine::InstanceSlot<ApplicationQuitUtility>())) {
        _onQuit = engine::App::Current().OnQuit().Add([this] { RaiseIfSubscribed(); });
    }
}

// The quit handler captures this, so it must not outlast the component.
void ApplicationQuitUtility::OnDestroy() { _onQuit.Reset(); }

void ApplicationQuitUtility::OnApplicationPause(bool paused) {
    if (paused) {
        RaiseIfSubscribed();
    }
}

// Minimising and then quitting comes here twice, so handlers must bear repeated calls.
void ApplicationQuitUtility::RaiseIfSubscribed() {
    if (Event().HasHandlers()) {
        Event().Raise();
    }
}
