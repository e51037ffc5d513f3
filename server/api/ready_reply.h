#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pt::server::http {

// A 200 JSON reply kept as the bytes it is sent as (status line, headers, body) for a
// keep-alive HTTP/1.1 request, so that a held reply goes out in one write with nothing built
// or copied per request. Shared by every connection sending it; never changed once made.
struct ReadyReply {
    std::string bytes;
    std::size_t bodyOffset = 0;

    std::string_view Body() const { return std::string_view(bytes).substr(bodyOffset); }
};

// The headers are those the listener writes for the same reply, so either path sends the same bytes.
inline std::shared_ptr<const ReadyReply> MakeReadyReply(std::string_view body) {
    auto reply = std::make_shared<ReadyReply>();
    reply->bytes.reserve(body.size() + 80);
    reply->bytes = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ";
    reply->bytes += std::to_string(body.size());
    reply->bytes += "\r\n\r\n";
    reply->bodyOffset = reply->bytes.size();
    reply->bytes += body;
    return reply;
}

}  // namespace pt::server::http
