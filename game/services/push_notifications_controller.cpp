/*
 * Connects the push messaging service to the log and to the token label. Create puts the
 * controller on a node, Awake claims the App's single live place, and Start opens the stream
 * before starting the service. Messages then come back through the static handlers, while Token
 * reads from the stream. Instance finds the controller through the App's local state.
 */
#include "game/services/push_notifications_controller.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/services/push_notifications_stream.h"
#include "game/services/push_token_label.h"
#include "game/shared/palette.h"

#include <utility>

namespace PushNotifications {

namespace {
// The App's live controller.
struct LiveController {
    engine::Ref<PushNotificationsController> ref;
};
}  // namespace

// Gives null instead of failing when there is no current App or no controller was ever claimed, so
// callers must check.
PushNotificationsController* PushNotificationsController::Instance() {
    const engine::App* app = engine::App::TryCurrent();
    const LiveController* live = app ? app->FindLocal<LiveController>() : nullptr;
    return live ? live->ref.Get() : nullptr;
}

PushNotificationsController& PushNotificationsController::Create(engine::Scene& scene,
                                                                 std::shared_ptr<platform::cloud::PushMessaging> service) {
    engine::Node& host = scene.CreateNode("PushNotificationsController");
    return host.AddComponent<PushNotificationsController>(std::move(service));
}

void PushNotificationsController::AddTokenLabel(engine::Node& parent) {
    PushNotificationsController* controller = Instance();
    if (controller == nullptr || !PushTokenLabel::IsDevelopmentBuild()) return;
    engine::Node& box = parent.AddChild("TokenLabel");
    box.AddComponent<engine::UiRect>().Place({0.5f, 0.0f}, {1040.0f, 34.0f}, {0.0f, 6.0f});
    engine::Label& label =
        engine::build::Text(box, "", 26.0f, UI::Palette::kInk, engine::FontFace::Regular, engine::HAlign::Center);
    box.AddComponent<PushTokenLabel>(label, *controller);
}

PushNotificationsController::PushNotificationsController(std::shared_ptr<platform::cloud::PushMessaging> service)
    : _service(std::move(service)) {}

// Defined here, where the stream's type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
PushNotificationsController::~PushNotificationsController() = default;

std::string PushNotificationsController::Token() const { return _stream ? _stream->Token() : std::string{}; }

void PushNotificationsController::Awake() {
    engine::ClaimSingleInstance(*this, engine::App::Current().Local<LiveController>().ref);
}

void PushNotificationsController::Start() {
    // Drops an earlier stream with its token, so Token is empty again until the new stream
    // receives one.
    _stream.reset();
    if (!_service) return;
    _stream = std::make_unique<PushNotificationsStream>(*_service);
    // Handlers go in before the service starts, so a message delivered as soon as it starts finds
    // them set.
    _stream->Subscribe(OnSend, OnDelete, OnError);
    _service->Start();
}

void PushNotificationsController::OnDestroy() {
    // Ends the subscriptions but keeps the stream object, so Token still answers with the last
    // token.
    if (_stream) _stream->Dispose();
}

void PushNotificationsController::OnSend(const platform::cloud::PushMessage& message) {
    std::string line = std::string(kTag) + "From: " + message.from + "ID: " + message.messageId + "Data: ";
    for (const auto& [key, value] : message.data) {
        line += "[" + key + "] = " + value;
    }
    // Message data can hold braces, so the line is an argument and not the format string.
    engine::log::Info("{}", line);
}

// Notices of deleted messages are accepted and dropped without a log line.
void PushNotificationsController::OnDelete(const platform::cloud::PushMessage& /*message*/) {}

void PushNotificationsController::OnError(const platform::cloud::PushMessage& message) {
    engine::log::Error("{}{}", kTag, message.error);
}

}  // namespace PushNotifications
