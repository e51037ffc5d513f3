#pragma once
// Plain HTTP for the cloud clients: one request per connection on the calling thread, a stop token
// that aborts it, and a count of requests in flight (headless runs pace their virtual clock by it,
// and the app waits on it at quit).

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/task.h"

namespace platform::cloud {

// A request that got no usable answer. Status 0: no answer at all (refused, dropped, timed out,
// stopped); otherwise the server's status with the `code` of its error body.
class CloudError : public std::runtime_error {
public:
    CloudError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), _status(status), _code(std::move(code)) {}
    int Status() const { return _status; }
    const std::string& Code() const { return _code; }

private:
    int _status;
    std::string _code;
};

struct HttpEndpoint {
    std::string scheme = "http";
    std::string host = "127.0.0.1";
    int port = 80;

    // "http://host:port" (a path after it is ignored); std::invalid_argument naming the address.
    static HttpEndpoint Parse(std::string_view url);
    bool IsLoopback() const;
    std::string Origin() const;
};

struct HttpReply {
    int status = 0;
    std::string body;
};

struct HttpLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds read{35000};
};

// Blocks until the reply, the limits or `token`. Throws CloudError(0, "network") without a reply.
HttpReply SendRequest(const HttpEndpoint& endpoint, std::string_view method, const std::string& target,
                      const std::string& body, const std::string& bearer, std::stop_token token,
                      const HttpLimits& limits = {});
// As SendRequest, but not counted in flight: a long poll waits on purpose, and headless frames must
// not wait for it.
HttpReply SendLongPoll(const HttpEndpoint& endpoint, const std::string& target, const std::string& bearer,
                       std::stop_token token, const HttpLimits& limits);

// Throws CloudError for a 4xx/5xx reply, with the code and message of its error body.
void ThrowIfFailed(const HttpReply& reply, std::string_view what);

// Keys of a tree path, percent-encoded where they hold anything but letters, digits and "-_.~".
std::string EncodePath(std::string_view path);

class InFlight {
public:
    static int Count();
    // Blocks until nothing is in flight or `limit` passes; true when idle.
    static bool WaitIdle(std::chrono::milliseconds limit);

    // Held for as long as one request or background write runs. Counted from the thread that
    // starts the work, before the worker thread exists, so no frame slips past it.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(Scope&& other) noexcept : _held(std::exchange(other._held, false)) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;

    private:
        bool _held = true;
    };
};

// Runs blocking network work on a thread of its own (a hung server must not tie up the engine's
// shared workers) and completes the task with its result or error.
template <typename F, typename R = std::invoke_result_t<std::decay_t<F>&>>
[[nodiscard]] engine::Task<R> RunRequest(F&& fn) {
    engine::TaskSource<R> source;
    engine::Task<R> task = source.GetTask();
    auto job = [source, work = std::forward<F>(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                source.TrySetResult();
            } else {
                source.TrySetResult(work());
            }
        } catch (...) {
            source.TrySetException(std::current_exception());
        }
    };
    if (engine::detail::RunWorkInline()) {
        job();
    } else {
        std::thread([job = std::move(job), busy = InFlight::Scope()]() mutable { job(); }).detach();
    }
    return task;
}

}  // namespace platform::cloud
