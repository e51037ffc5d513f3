#pragma once
// Shows the push device token on the main screen while the development tools are on (UI::DevToolsOn),
// so a tester can hand it to the operator; otherwise the label removes itself on its first frame.
// Only ever the public token: the polling secret never leaves the messaging service.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"

namespace PushNotifications {

class PushNotificationsController;

class PushTokenLabel final : public engine::Component {
public:
    static bool IsDevelopmentBuild();

    PushTokenLabel(engine::Label& label, PushNotificationsController& notificationsController,
                   bool developmentBuild = IsDevelopmentBuild());

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Label> _label;
    engine::Ref<PushNotificationsController> _notificationsController;
    bool _developmentBuild;
};

}  // namespace PushNotifications
