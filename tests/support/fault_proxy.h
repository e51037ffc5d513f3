#pragma once
// An HTTP proxy for tests that sits between the game's clients and a real server and, per path,
// delays requests, holds them without an answer, drops the connection or answers 5xx itself.
//
//   FaultProxy proxy(server.Port());
//   proxy.Set("/v1/config", {.kind = FaultProxy::Kind::Hang});          // every config fetch hangs
//   proxy.Set("/v1/tree/Scores", {.kind = FaultProxy::Kind::Status, .times = 3});  // three 503s
//   ... point the client at proxy.Url() ...
//   EXPECT_EQ(proxy.Hits("/v1/config"), 3);
//
// One request per connection (the proxy forwards with "Connection: close"). Thread-safe.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pt::testing {

class FaultProxy {
public:
    enum class Kind { Delay, Hang, Drop, Status };
    struct Fault {
        Kind kind = Kind::Status;
        int delayMs = 0;     // Delay: then forwarded as usual
        int status = 503;    // Status: the answer, with a JSON error body
        int times = -1;      // how many requests it hits; -1 for all
        std::string method;  // empty: any method
    };

    explicit FaultProxy(int upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // The fault for paths starting with `pathPrefix` (the query is not part of the path); the
    // longest matching prefix wins. Setting a prefix again replaces its fault.
    void Set(const std::string& pathPrefix, Fault fault);
    // No faults; held requests are let go (their connections closed).
    void Clear();
    void ReleaseHangs();
    // Requests seen whose path starts with `pathPrefix`, faulted or not.
    int Hits(std::string_view pathPrefix, std::string_view method = {}) const;

private:
    struct Request {
        std::string method;
        std::string path;
    };

    void Accept();
    void Serve(int client);
    // The fault to apply to this request, if any (uses up one of its times).
    bool TakeFault(const Request& request, Fault& fault);
    bool Forward(int client, const std::string& head, const std::string& body);

    int _upstreamPort;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;

    mutable std::mutex _mutex;
    std::condition_variable _released;
    std::uint64_t _releaseGeneration = 0;      // guarded by _mutex
    std::map<std::string, Fault> _faults;      // guarded by _mutex
    std::vector<Request> _seen;                // guarded by _mutex
    std::set<int> _open;                       // client sockets in use, guarded by _mutex
    std::set<int> _upstreams;                  // server sockets in use, guarded by _mutex
    std::vector<std::thread> _workers;         // guarded by _mutex
};

}  // namespace pt::testing
