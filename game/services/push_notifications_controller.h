#pragma once
// The process-wide owner of push messages: made in the start-up scene when the game has a server
// (nothing at all offline), kept across scene loads, one per process. On its first frame it opens a
// stream on the push messaging service and starts the service; messages only reach the log.
// The main screen carries its token label while the development tools are on (AddTokenLabel).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "platform/cloud/push_messaging.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace PushNotifications {

class PushNotificationsStream;

class PushNotificationsController final : public engine::Component {
public:
    // What marks the log lines of push messaging.
    static constexpr std::string_view kTag = "[Push] ";
    // A controller on its own node in `scene` (it moves to the kept scene as it wakes; a second one
    // destroys itself).
    static PushNotificationsController& Create(engine::Scene& scene, std::shared_ptr<platform::cloud::PushMessaging> service);
    // A line at the bottom of `parent` showing the live controller's token, when there is a
    // controller and the development tools are on; nothing otherwise.
    static void AddTokenLabel(engine::Node& parent);
    // The live controller; nullptr when none was made.
    static PushNotificationsController* Instance();

    explicit PushNotificationsController(std::shared_ptr<platform::cloud::PushMessaging> service);
    ~PushNotificationsController() override;

    // The device token of the current stream; empty until one arrives. Never the polling secret.
    std::string Token() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static void OnSend(const platform::cloud::PushMessage& message);
    static void OnDelete(const platform::cloud::PushMessage& message);
    static void OnError(const platform::cloud::PushMessage& message);

    std::shared_ptr<platform::cloud::PushMessaging> _service;
    std::unique_ptr<PushNotificationsStream> _stream;
};

}  // namespace PushNotifications
