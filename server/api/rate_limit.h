#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pt::server {

// How many requests a key may make: `count` per `seconds`, up to `count` at once.
struct Rate {
    std::int64_t count = 0;  // 0: no limit
    std::int64_t seconds = 60;
};

// Parses "COUNT/SECONDS" (or "0", no limit).
std::optional<Rate> ParseRate(const std::string& text);

// A token bucket per key (an address or an account): each request takes a token, tokens come
// back at the rate, the bucket holds at most `count`.
class RateLimiter {
public:
    explicit RateLimiter(Rate rate) : _rate(rate) {}

    // 0 when the request may go ahead (its token taken), else the whole seconds until a token is
    // back (what Retry-After says).
    std::int64_t Take(const std::string& key, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        std::int64_t atMs;
    };

    Rate _rate;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace pt::server
