#pragma once
// Listens to the push messaging service and sorts what arrives by type: "send_event",
// "deleted_messages" and "send_error" go to their handlers (an empty one is skipped); any other
// type is logged as an error. Keeps the last device token. Main thread.

#include "engine/core/event.h"
#include "platform/cloud/push_messaging.h"

#include <functional>
#include <string>

namespace PushNotifications {

class PushNotificationsStream {
public:
    using MessageHandler = std::function<void(const platform::cloud::PushMessage&)>;

    // Subscribed to the service's token and message notifications from here on.
    explicit PushNotificationsStream(platform::cloud::PushMessaging& service);
    ~PushNotificationsStream() { Dispose(); }
    PushNotificationsStream(const PushNotificationsStream&) = delete;
    PushNotificationsStream& operator=(const PushNotificationsStream&) = delete;

    // Sets the three handlers; the stream itself is the handle to dispose.
    PushNotificationsStream& Subscribe(MessageHandler onSend, MessageHandler onDelete, MessageHandler onError);
    // Removes both subscriptions.
    void Dispose();

    // The last token received; empty until one arrives.
    const std::string& Token() const { return _token; }

private:
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const platform::cloud::PushMessage& message);

    std::string _token;
    MessageHandler _onSend;
    MessageHandler _onDelete;
    MessageHandler _onError;
    engine::Subscription _tokenReceived;
    engine::Subscription _messageReceived;
};

}  // namespace PushNotifications
