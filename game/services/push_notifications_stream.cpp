/*
 * Listens to the messaging service from construction on, keeps the latest token and sorts messages
 * by their type text to one of three handlers. Subscribe sets the handlers, and Dispose stops the
 * listening.
 */
#include "game/services/push_notifications_stream.h"

#include "engine/core/log.h"
#include "game/services/push_notifications_controller.h"

#include <utility>

namespace PushNotifications {

// The callbacks capture this, so the object must stay at one address while the subscriptions are
// active.
PushNotificationsStream::PushNotificationsStream(platform::cloud::PushMessaging& service)
    : _tokenReceived(service.TokenReceived().Add([this](const std::string& token) { OnTokenReceived(token); })),
      _messageReceived(
          service.MessageReceived().Add([this](const platform::cloud::PushMessage& message) { OnMessageReceived(message); })) {}

PushNotificationsStream& PushNotificationsStream::Subscribe(MessageHandler onSend, MessageHandler onDelete,
                                                            MessageHandler onError) {
    _onSend = std::move(onSend);
    _onDelete = std::move(onDelete);
    _onError = std::move(onError);
    return *this;
}

// The token and the handlers stay; only the flow from the service ends.
void PushNotificationsStream::Dispose() {
    _tokenReceived.Reset();
    _messageReceived.Reset();
}

void PushNotificationsStream::OnTokenReceived(const std::string& token) {
    engine::log::Info("{}Token received: {}", PushNotificationsController::kTag, token);
    _token = token;
}

void PushNotificationsStream::OnMessageReceived(const platform::cloud::PushMessage& message) {
    const MessageHandler* handler = nullptr;
    if (message.messageType == "send_event") {
        handler = &_onSend;
    } else if (message.messageType == "deleted_messages") {
        handler = &_onDelete;
    } else if (message.messageType == "send_error") {
        handler = &_onError;
    } else {
        // A type outside the three is logged and goes to no handler, not even the error one.
        engine::log::Error("[PushNotificationsStream] Unhandled message type {}", message.messageType);
        return;
    }
    // A handler may be left empty; calling an empty std::function would throw.
    if (*handler) (*handler)(message);
}

}  // namespace PushNotifications
