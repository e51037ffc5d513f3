/*
 * Shows the current push token in a label while the development tools are on, and otherwise
 * destroys its own node.
 */
#include "game/services/push_token_label.h"

#include "engine/core/node.h"
#include "game/services/push_notifications_controller.h"
#include "game/shared/dev_tools.h"

namespace PushNotifications {

bool PushTokenLabel::IsDevelopmentBuild() { return UI::DevToolsOn(); }

PushTokenLabel::PushTokenLabel(engine::Label& label, PushNotificationsController& notificationsController, bool developmentBuild)
    : _label(label), _notificationsController(notificationsController), _developmentBuild(developmentBuild) {}

void PushTokenLabel::Start() {
    if (!_developmentBuild) engine::Destroy(GetNode());
}

void PushTokenLabel::FixedUpdate() {
    // Either object may be gone before this component, so both references are tested on each step
    // before use.
    if (!_developmentBuild || !_label || !_notificationsController) return;
    _label->SetText("Token: " + _notificationsController->Token());
}

}  // namespace PushNotifications
