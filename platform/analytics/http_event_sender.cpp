/*
 * Posts one batch per call on a client made for that call and maps the outcome to a SendResult: a
 * 200 that confirms the whole batch is Accepted, a 400 is Refused, and everything else is Failed.
 */
#include "platform/analytics/http_event_sender.h"

#include <fmt/format.h>
#include <httplib.h>

namespace platform::analytics {

SendResult HttpEventSender::Send(const AnalyticsSession& session, const nlohmann::json& events) {
    httplib::Client client(session.serverUrl);
    if (!client.is_valid()) return {SendResult::Kind::Failed, fmt::format("bad server address \"{}\"", session.serverUrl)};
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(_options.connectTimeout);
    client.set_read_timeout(_options.readTimeout);
    const httplib::Headers headers = {{"Authorization", "Bearer " + session.bearerToken}};
    const nlohmann::json body = {{"events", events}};
    const httplib::Result res = client.Post("/v1/analytics/events", headers, body.dump(), "application/json");
    if (!res) return {SendResult::Kind::Failed, "no answer: " + httplib::to_string(res.error())};
    // The body is cut to 300 bytes so that a long error page cannot flood the log.
    const std::string detail = fmt::format("HTTP {} {}", res->status, res->body.substr(0, 300));
    if (res->status == 400) return {SendResult::Kind::Refused, detail};
    if (res->status != 200) return {SendResult::Kind::Failed, detail};
    // A body that is not JSON parses to a discarded value, which is no object, so it ends as
    // Failed. For a batch of 3, {"accepted":3} passes while 2, -3 or "3" does not.
    const nlohmann::json reply = nlohmann::json::parse(res->body, nullptr, false);
    const auto accepted = reply.is_object() ? reply.find("accepted") : reply.end();
    if (accepted == reply.end() || !accepted->is_number_unsigned() || accepted->get<std::size_t>() != events.size()) {
        return {SendResult::Kind::Failed, "unexpected reply: " + detail};
    }
    return {SendResult::Kind::Accepted, detail};
}

}  // namespace platform::analytics
