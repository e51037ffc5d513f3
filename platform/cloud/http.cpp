/*
 * Carries out single HTTP requests for the cloud code and turns missing answers and error statuses
 * into CloudError. SendRequest and SendLongPoll share Send, which opens a new connection per call
 * and lets a stop token abort it. Send returns a reply whatever its status, and callers pass it to
 * ThrowIfFailed when they want errors thrown. SendRequest also holds a place in a process-wide
 * count that WaitIdle can wait on, while long polls stay out of it.
 */
#include "platform/cloud/http.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <mutex>

#include <sys/socket.h>

namespace platform::cloud {
namespace {

// One count for the whole process, whichever endpoint or client a request belongs to.
std::mutex g_inFlightMutex;
std::condition_variable g_inFlightIdle;
int g_inFlight = 0;  // guarded by g_inFlightMutex

// A GET drops the body. An unsupported method is a mistake in the calling code, so it throws
// std::invalid_argument and not a CloudError.
httplib::Result Dispatch(httplib::Client& client, std::string_view method, const std::string& target,
                         const httplib::Headers& headers, const std::string& body) {
    constexpr const char* kJson = "application/json";
    if (method == "GET") return client.Get(target, headers);
    if (method == "POST") return client.Post(target, headers, body, kJson);
    if (method == "PUT") return client.Put(target, headers, body, kJson);
    if (method == "PATCH") return client.Patch(target, headers, body, kJson);
    throw std::invalid_argument("SendRequest: unsupported method " + std::string(method));
}

}  // namespace

HttpEndpoint HttpEndpoint::Parse(std::string_view url) {
    HttpEndpoint e;
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        throw std::invalid_argument("server address \"" + std::string(url) + "\" needs the form http://host:port");
    }
    e.scheme = std::string(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    // Without a slash, find gives npos and substr keeps the whole text.
    rest = rest.substr(0, rest.find('/'));
    e.port = e.scheme == "https" ? 443 : 80;
    std::string_view host = rest;
    // An IPv6 address contains colons itself, so its brackets must be handled before the search
    // for a port. Here host becomes "::1" and rest ":8787".
    if (!rest.empty() && rest.front() == '[') {  // [::1]:8787
        const auto close = rest.find(']');
        host = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
    } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        rest = rest.substr(colon);
    } else {
        rest = {};
    }
    if (!rest.empty() && rest.front() == ':') {
        try {
            e.port = std::stoi(std::string(rest.substr(1)));
        } catch (const std::exception&) {
            // An empty, non-numeric or overflowing port ends here, and -1 makes the range check
            // below throw the common error.
            e.port = -1;
        }
    }
    if (host.empty() || e.port <= 0 || e.port > 65535 || (e.scheme != "http" && e.scheme != "https")) {
        throw std::invalid_argument("server address \"" + std::string(url) + "\" needs the form http://host:port");
    }
    e.host = std::string(host);
    return e;
}

// Looks only at the text of the host and resolves no names. "::1" has no brackets here because
// Parse removed them.
bool HttpEndpoint::IsLoopback() const {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string HttpEndpoint::Origin() const {
    const bool v6 = host.find(':') != std::string::npos;
    return scheme + "://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

namespace {

HttpReply Send(const HttpEndpoint& endpoint, std::string_view method, const std::string& target, const std::string& body,
               const std::string& bearer, std::stop_token token, const HttpLimits& limits) {
    // The HTTP library writes without MSG_NOSIGNAL: a write to a connection the server closed, or
    // that a stop shut, must fail as an error, not end the game with SIGPIPE.
    static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipeIgnored;
    if (token.stop_requested()) {
        throw CloudError(0, "network", "request to " + target + " was stopped before it started");
    }
    httplib::Client client(endpoint.Origin());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(false);
    client.set_connection_timeout(limits.connect);
    client.set_read_timeout(limits.read);
    client.set_write_timeout(limits.read);
    httplib::Headers headers;
    if (!bearer.empty()) {
        headers.emplace("Authorization", "Bearer " + bearer);
    }
    // stop() only reaches a socket that is already open; one being opened when the stop comes is
    // shut here, or the request would run its whole course (a long poll, tens of seconds).
    client.set_socket_options([&token](socket_t socket) {
        if (token.stop_requested()) ::shutdown(socket, SHUT_RDWR);
    });
    // Declared after client, so it is destroyed first, and its destructor waits for a stop()
    // running on another thread; the callback therefore never touches a destroyed client. If the
    // stop has already come, the callback runs right here.
    const std::stop_callback abort(token, [&client] { client.stop(); });
    const httplib::Result result = Dispatch(client, method, target, headers, body);
    // Refused connections, time-outs and stops all end here with status 0, which tells them apart
    // from an answer the server gave.
    if (!result) {
        throw CloudError(0, "network",
                         std::string(method) + " " + target + ": no answer (" + httplib::to_string(result.error()) + ")");
    }
    return HttpReply{result->status, result->body};
}

}  // namespace

HttpReply SendRequest(const HttpEndpoint& endpoint, std::string_view method, const std::string& target,
                      const std::string& body, const std::string& bearer, std::stop_token token,
                      const HttpLimits& limits) {
    // Counted until the reply is returned or an exception leaves.
    const InFlight::Scope busy;
    return Send(endpoint, method, target, body, bearer, token, limits);
}

// Takes no InFlight scope, so a poll that waits for news does not hold up WaitIdle.
HttpReply SendLongPoll(const HttpEndpoint& endpoint, const std::string& target, const std::string& bearer,
                       std::stop_token token, const HttpLimits& limits) {
    return Send(endpoint, "GET", target, {}, bearer, token, limits);
}

// With `what` "read of a", a 404 carrying code "gone" and message "no value" gives "read of a: 404
// gone (no value)". A 502 with a body that is not JSON gives "read of a: 502 http_502".
void ThrowIfFailed(const HttpReply& reply, std::string_view what) {
    if (reply.status >= 200 && reply.status < 300) {
        return;
    }
    std::string code = "http_" + std::to_string(reply.status);
    std::string message;
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const auto& error = body["error"];
        if (error.contains("code") && error["code"].is_string()) code = error["code"].get<std::string>();
        if (error.contains("message") && error["message"].is_string()) message = error["message"].get<std::string>();
    }
    throw CloudError(reply.status, code,
                     std::string(what) + ": " + std::to_string(reply.status) + " " + code + (message.empty() ? "" : " (" + message + ")"));
}

// Slashes are kept, so a path keeps its segments. A space becomes %20, and a percent sign becomes
// %25, so text must not be encoded beforehand.
std::string EncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Where char is signed, bytes from 0x80 up are negative, which isalnum does not accept and
        // which would index kHex out of range.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

int InFlight::Count() {
    const std::scoped_lock lock(g_inFlightMutex);
    return g_inFlight;
}

// Requests that begin during the wait count too. False means some were still running at the limit.
bool InFlight::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(g_inFlightMutex);
    return g_inFlightIdle.wait_for(lock, limit, [] { return g_inFlight == 0; });
}

InFlight::Scope::Scope() {
    const std::scoped_lock lock(g_inFlightMutex);
    ++g_inFlight;
}

InFlight::Scope::~Scope() {
    // A scope with _held false has no place in the count to give back; lowering it anyway would
    // let WaitIdle return early.
    if (!_held) return;
    {
        const std::scoped_lock lock(g_inFlightMutex);
        --g_inFlight;
    }
    // Sent on each release, not only the last; the waiter's own test for 0 decides.
    g_inFlightIdle.notify_all();
}

}  // namespace platform::cloud
