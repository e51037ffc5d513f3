/*
 * Reads rates from text and meters requests with token buckets that refill lazily. No timer runs:
 * a bucket is brought up to date when its key asks again, from the time passed since it last did.
 * The buckets share one mutex, and a count of 0 returns before taking it.
 */
#include "server/api/rate_limit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pt::server {
namespace {

// Buckets kept before the full ones (which a new bucket would equal) are dropped.
constexpr std::size_t kMaxBuckets = 100000;

bool ParseCount(std::string_view text, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The whole text must be used up: "30/60" gives 30 per 60 s, while "30/60s" leaves the 's' over
// and is refused.
std::optional<Rate> ParseRate(const std::string& text) {
    if (text == "0") return Rate{0, 60};
    const std::size_t slash = text.find('/');
    Rate rate;
    if (slash == std::string::npos || !ParseCount(std::string_view(text).substr(0, slash), rate.count) ||
        !ParseCount(std::string_view(text).substr(slash + 1), rate.seconds) || rate.count < 1 || rate.count > 1'000'000 ||
        rate.seconds < 1 || rate.seconds > 86400) {
        return std::nullopt;
    }
    return rate;
}

std::int64_t RateLimiter::Take(const std::string& key, std::int64_t nowMs) {
    if (_rate.count == 0) return 0;
    const double capacity = static_cast<double>(_rate.count);
    const double perMs = capacity / (static_cast<double>(_rate.seconds) * 1000.0);
    const std::scoped_lock lock(_mutex);
    if (_buckets.size() >= kMaxBuckets) {
        std::erase_if(_buckets, [&](const auto& entry) {
            return entry.second.tokens + static_cast<double>(nowMs - entry.second.atMs) * perMs >= capacity;
        });
        if (_buckets.size() >= kMaxBuckets) _buckets.clear();  // a flood of keys: forget them all
    }
    auto [it, added] = _buckets.try_emplace(key, Bucket{capacity, nowMs});
    Bucket& bucket = it->second;
    // A clock that steps back counts as no time passed, so it never takes tokens away.
    bucket.tokens =
        std::min(capacity, bucket.tokens + static_cast<double>(std::max<std::int64_t>(0, nowMs - bucket.atMs)) * perMs);
    bucket.atMs = nowMs;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    // Rounded up: at 30 per 60 s, 0.25 tokens lack 0.75, or 1500 ms, giving 2.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1.0 - bucket.tokens) / perMs / 1000.0)));
}

}  // namespace pt::server
