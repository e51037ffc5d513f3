#pragma once
// Tells subscribers that the application is going to the background, the last moment a phone
// grants for writing pending data. On the desktop the same moment comes when the window is
// minimised, and once more when the program quits (a desktop program is closed rather than
// backgrounded, and what was pending must still be written).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class ApplicationQuitUtility final : public engine::Component {
public:
    // Subscribing makes the utility's persistent object ("ApplicationQuitGO") if it is not there yet.
    //   engine::Subscription s = ApplicationQuitUtility::OnApplicationQuitEvent().Add(handler);
    static engine::Event<>& OnApplicationQuitEvent();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    engine::Subscription _onQuit;
    void RaiseIfSubscribed();
};
