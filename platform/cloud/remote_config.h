#pragma once
// Remote key-value configuration of the cloud backend: values are texts (the tuning tables are JSON)
// that the operator uploads. A fetch brings the server's values to the device; they take effect only
// when activated, so values fetched too late to be wanted never change what the game reads.

#include "engine/core/task.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cloud {

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;

    // Fetches the server's values unless the last fetch is younger than `cacheExpiration`; zero
    // always asks the server. Faults on a network or server error. Any thread.
    virtual engine::Task<void> FetchAsync(std::chrono::milliseconds cacheExpiration) = 0;
    // Makes the last fetched values the active ones.
    virtual engine::Task<void> ActivateAsync() = 0;
    // The active value of `key`; none when the key has no value.
    virtual std::optional<std::string> GetString(std::string_view key) = 0;
};

}  // namespace platform::cloud
