/*
 * Shows the controller's push token on a label, read afresh on each fixed step so that a late or
 * changed token appears by itself. Outside development builds it removes its own node at Start.
 */
#include "game/services/firebase_token_label.h"

#include "engine/core/node.h"
#include "game/services/push_notifications_controller.h"
#include "game/shared/dev_tools.h"

namespace PushNotifications {

// Follows the development tools switch, not the compiler's build type.
bool FirebaseTokenLabel::IsDevelopmentBuild() { return UI::DevToolsOn(); }

FirebaseTokenLabel::FirebaseTokenLabel(engine::Label& label, PushNotificationsController& notificationsController,
                                       bool developmentBuild)
    : _label(label), _notificationsController(notificationsController), _developmentBuild(developmentBuild) {}

void FirebaseTokenLabel::Start() {
    if (!_developmentBuild) engine::Destroy(GetNode());
}

void FirebaseTokenLabel::FixedUpdate() {
    if (!_developmentBuild || !_label || !_notificationsController) return;
    _label->SetText("Token: " + _notificationsController->Token());
}

}  // namespace PushNotifications
