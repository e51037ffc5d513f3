#pragma once
// IRemoteConfig over the server's GET /v1/config: a fetch brings every value, activation makes
// them the ones GetString answers with.

#include "platform/cloud/cloud_client.h"
#include "platform/cloud/remote_config.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::cloud {

class HttpRemoteConfig final : public IRemoteConfig {
public:
    explicit HttpRemoteConfig(std::shared_ptr<CloudClient> client) : _client(std::move(client)) {}

    engine::Task<void> FetchAsync(std::chrono::milliseconds cacheExpiration) override;
    engine::Task<void> ActivateAsync() override;
    std::optional<std::string> GetString(std::string_view key) override;

private:
    struct Values {
        std::mutex mutex;
        std::optional<std::map<std::string, std::string>> fetched;  // guarded by mutex
        std::chrono::steady_clock::time_point fetchedAt;            // guarded by mutex
        std::map<std::string, std::string> active;                  // guarded by mutex
    };
    std::shared_ptr<CloudClient> _client;
    std::shared_ptr<Values> _values = std::make_shared<Values>();
};

}  // namespace platform::cloud
