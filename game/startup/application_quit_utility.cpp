/*
 * Raises one static event whenever the app pauses or quits, if anyone has subscribed; a handler
 * can therefore run several times in one process and must cope with having nothing left to write.
 */
#include "game/startup/application_quit_utility.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"

engine::Ref<ApplicationQuitUtility> ApplicationQuitUtility::_instance;
engine::Event<> ApplicationQuitUtility::ApplicationQuitEvent;

engine::Event<>& ApplicationQuitUtility::OnApplicationQuitEvent() {
    if (!_instance) {
        engine::Scenes::Active().CreateNode("ApplicationQuitGO").AddComponent<ApplicationQuitUtility>();
    }
    return ApplicationQuitEvent;
}

void ApplicationQuitUtility::Awake() {
    // Only the instance that wins the claim listens for quit, so a duplicate cannot raise the
    // event again at that point.
    if (engine::ClaimSingleInstance(*this, _instance)) {
        _onQuit = engine::App::Current().OnQuit().Add([this] { RaiseIfSubscribed(); });
    }
}

// The quit handler captures `this`, so it must not outlive the component.
void ApplicationQuitUtility::OnDestroy() { _onQuit.Reset(); }

void ApplicationQuitUtility::OnApplicationPause(bool paused) {
    if (paused) {
        RaiseIfSubscribed();
    }
}

void ApplicationQuitUtility::RaiseIfSubscribed() {
    if (ApplicationQuitEvent.HasHandlers()) {
        ApplicationQuitEvent.Raise();
    }
}
