#pragma once
// The push messaging service of pockettrio-server (server/API.md, "Push messages"): the device
// registers once and gets a public token (what an operator sends to) and a polling secret (its
// bearer), then long-polls for data messages on a thread of its own, passing each reply's `next`
// as the next `after`. Failures and an unreachable server are retried after a pause that doubles up
// to a cap. Token and messages are delivered on the main thread.
//
// The device is kept in a file (owner-only), so the operator's address for this device stays the
// same from one start to the next and messages sent while the game was closed still arrive; a
// device the server no longer knows is registered anew. The secret is never logged or handed out.
// Registered while the player is signed in (options.signedInUser), the device carries the user's
// idToken and the server links it to them, so the operator finds it on the player's page; a kept
// device registered for nobody or for another user is registered anew once someone is signed in.
// A message is acknowledged by the poll after the one that brought it, so one heard just before a
// quit may come again on the next start: at least once, never lost.
//
//   auto push = std::make_shared<PushMessaging>(PushMessagingOptions{.serverUrl = url, .deviceFile = file});
//   engine::Subscription s = push->TokenReceived().Add([](const std::string& token) { ... });
//   push->Start();

#include "engine/core/event.h"
#include "platform/cloud/http.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform::cloud {

struct PushMessage {
    std::string from;
    std::string messageId;
    std::string messageType;  // "send_event", "deleted_messages", "send_error" (common/wire.h)
    std::map<std::string, std::string> data;
    std::string error;
};

// The player the game is signed in as.
struct PushUser {
    std::string userId;
    std::string idToken;
};

struct PushMessagingOptions {
    std::string serverUrl;
    std::filesystem::path deviceFile;  // empty: a new device on every start
    // The signed-in player, asked on the worker thread; none while nobody is (empty: never anyone).
    std::function<std::optional<PushUser>()> signedInUser;
    // How long a device with no user yet waits at start for a sign-in in progress before it
    // registers (or polls) without one.
    std::chrono::milliseconds signInWait{10000};
    std::chrono::seconds wait{20};  // how long one poll waits on the server
    std::chrono::milliseconds firstRetry{500};
    std::chrono::milliseconds maxRetry{30000};
    std::chrono::milliseconds connect{3000};
};

class PushMessaging {
public:
    // std::invalid_argument for a malformed server address.
    explicit PushMessaging(PushMessagingOptions options);
    // Stops the worker at once, also in the middle of a poll.
    ~PushMessaging();
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    // Main thread: subscribe, unsubscribe and the deliveries. A new token replaces the old one.
    engine::Event<const std::string&>& TokenReceived() { return _events->tokenReceived; }
    engine::Event<const PushMessage&>& MessageReceived() { return _events->messageReceived; }

    // Starts the worker. Called again while it runs, it hands the known token to the listeners once
    // more, so a listener that came late hears it too.
    void Start();
    // Ends the worker and waits for it (a poll in progress is cut off). Start may follow.
    void Stop();
    bool Running() const;

private:
    struct Events {
        engine::Event<const std::string&> tokenReceived;
        engine::Event<const PushMessage&> messageReceived;
    };
    struct Device {
        std::string token;
        std::string secret;
        std::string user;  // the user it is linked to; empty for none
    };

    void Run(std::stop_token stop);
    // The kept device, or a new one from the server; false when stopped first.
    bool Register(std::stop_token stop, Device& device, std::chrono::milliseconds& pause);
    std::optional<Device> LoadDevice() const;
    std::optional<PushUser> SignedInUser() const;
    // Waits (up to signInWait, or until stopped) for a sign-in, when a new or unlinked device would
    // otherwise be registered or used for nobody.
    void WaitForSignIn(std::stop_token stop) const;
    // Someone is signed in whom `device` is not linked to, and no link to them was tried yet.
    bool NeedsLink(const Device& device) const;
    void Deliver(const std::string& token);
    void Deliver(PushMessage message);
    // Sleeps `pause` (or until stopped) and doubles it up to the cap; the first failure after a
    // success is logged, so an unreachable server writes one line, not one a minute.
    bool Backoff(std::stop_token stop, std::chrono::milliseconds& pause, const std::string& why);

    HttpEndpoint _endpoint;
    PushMessagingOptions _options;
    std::shared_ptr<Events> _events;  // posted work holds it weakly: nothing lands after we are gone
    mutable std::mutex _mutex;
    std::string _token;      // guarded by _mutex
    bool _failing = false;   // worker thread only
    std::string _linkTried;  // worker thread only: the last user a registration carried, linked or refused
    std::jthread _worker;
};

}  // namespace platform::cloud
