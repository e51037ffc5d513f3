#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/api/ready_reply.h"

namespace pt::server::http {

// One parsed request: the path and query already percent-decoded.
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string remoteAddress;  // the peer's IP address
    bool loopback = false;      // the peer is on this machine's loopback

    std::string get_header_value(const std::string& lowerName) const;
    bool has_param(const std::string& name) const { return params.count(name) > 0; }
    std::string get_param_value(const std::string& name) const;
};

// Splits a request target into the decoded path and query parameters ('+' is a space in the
// query only). False when a percent escape is broken.
bool ParseTarget(std::string_view target, Request& out);

struct Response {
    int status = 200;
    std::string body;
    const char* contentType = "application/json";  // a literal: no string built per reply
    // A 200 reply held ready to send (instead of `body`): written as it is, in one write.
    std::shared_ptr<const ReadyReply> ready;
    std::vector<std::pair<std::string, std::string>> headers;  // beyond Content-Type and Content-Length
    // Set by a handler that answers later (a write, once it is durable): called once, right
    // after the handler returns, with the function that sends the reply. That function may be
    // called from any thread; the connection waits for it.
    std::function<void(std::function<void(Response)>)> later;

    void set_content(std::string text, const char* type) {
        body = std::move(text);
        contentType = type;
        ready.reset();
    }
};

// Where a request runs: on the event loop (it answers at once), on a worker (it waits a
// little, for a commit), or on a long-wait thread (it may wait many seconds, as a long poll
// does), so that waiting polls never hold up writes.
enum class Lane { Inline, Worker, LongWait };

// The process's descriptor limits, the soft one raised to the hard one (a server holds one per
// connection; the usual soft limit of 1024 is far below what the hard limit allows).
struct DescriptorLimits {
    std::uint64_t before = 0;  // the soft limit the process was started with
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;
};
DescriptorLimits RaiseDescriptorLimit();

// HTTP/1.1 with keep-alive on a few event-loop threads (one per CPU the process may use).
// Running reads on the event loop itself keeps a one-core server from paying a thread switch
// per read.
class HttpServer {
public:
    using Handler = std::function<void(const Request&, Response&)>;
    using Router = std::function<Lane(const Request&)>;

    struct Options {
        std::size_t ioThreads = 0;  // 0: one per CPU of the process's affinity mask
        std::size_t workerThreads = 128;
        std::size_t longWaitThreads = 1024;  // started as needed
        std::size_t maxBodyBytes = 256 * 1024;
        int idleSeconds = 5;  // a keep-alive connection with no request for this long is closed
        // A request's line and headers must arrive within this of its first byte.
        int headerSeconds = 10;
        // A body is cut only when no byte of it arrives for this long, or when it falls below
        // the minimum rate (counted after the grace from the end of the headers).
        int bodyStallSeconds = 10;
        std::size_t minBodyBytesPerSecond = 1024;
        int bodyGraceSeconds = 5;
        // Descriptors kept free for the server's own (database connections, files): the listener
        // serves at most the soft limit less these.
        std::size_t descriptorReserve = 0;  // 0: an eighth of the soft limit, 64 to 1024
    };

    HttpServer(Options options, Handler handler, Router router);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Returns the bound port (the chosen one for port 0); throws when it cannot listen.
    int Bind(const std::string& host, int port);
    // Serves until Stop; returns once every request in flight has been answered.
    void Run();
    // Stops accepting, drops idle connections, lets requests in flight finish. Any thread.
    void Stop();

    struct Impl;  // defined with the connections it serves, in the .cpp

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace pt::server::http
