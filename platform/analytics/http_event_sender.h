/*
 * An IEventSender whose only state is its two timeouts, so no connection outlives a Send.
 */
#pragma once
// POST /v1/analytics/events over HTTP (server/API.md).

#include "platform/analytics/event_sender.h"

#include <chrono>

namespace platform::analytics {

class HttpEventSender final : public IEventSender {
public:
    struct Options {
        std::chrono::seconds connectTimeout{3};
        std::chrono::seconds readTimeout{10};
    };
    // Options{} cannot be a default argument below: its member initialisers are usable only once
    // the enclosing class is complete.
    HttpEventSender() : HttpEventSender(Options{}) {}
    explicit HttpEventSender(Options options) : _options(options) {}

    SendResult Send(const AnalyticsSession& session, const nlohmann::json& events) override;

private:
    Options _options;
};

}  // namespace platform::analytics
