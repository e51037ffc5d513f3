#pragma once
// How a batch of analytics events reaches the server, and who says whether there is a session.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace platform::analytics {

struct AnalyticsSession {
    std::string serverUrl;    // "http://127.0.0.1:8787"
    std::string bearerToken;  // the signed-in user's current token
};

// The current session, or none (signed out, offline). Called on the sender's own thread, so it
// must be safe to call from any thread.
using SessionSource = std::function<std::optional<AnalyticsSession>()>;

struct SendResult {
    enum class Kind {
        Accepted,  // stored (or known already) by the server
        Refused,   // the server will never take this batch as it is (400)
        Failed,    // not delivered this time: no network, server error, expired token
    };
    Kind kind = Kind::Failed;
    std::string detail;  // for the log: the status and the server's message, never the token
};

class IEventSender {
public:
    virtual ~IEventSender() = default;
    // Sends {"events": events} and waits for the answer. Blocking; called on the sender's thread.
    virtual SendResult Send(const AnalyticsSession& session, const nlohmann::json& events) = 0;
};

}  // namespace platform::analytics
