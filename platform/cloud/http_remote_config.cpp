/*
 * Keeps two sets of values behind one mutex: a fetch replaces the downloaded set, and activation
 * copies it over the set GetString reads. The state sits behind a shared pointer, so a running
 * request can outlive this object.
 */
#include "platform/cloud/http_remote_config.h"

namespace platform::cloud {

engine::Task<void> HttpRemoteConfig::FetchAsync(std::chrono::milliseconds cacheExpiration) {
    {
        const std::scoped_lock lock(_values->mutex);
        // With 60000 ms, a fetch 59 s old completes at once and one 60 s old asks again.
        if (_values->fetched && cacheExpiration.count() > 0 &&
            std::chrono::steady_clock::now() - _values->fetchedAt < cacheExpiration) {
            return engine::CompletedTask();
        }
    }
    return RunRequest([client = _client, values = _values] {
        // The request runs before the lock is taken, so readers never wait for the network; if it
        // throws, the earlier values and their time stay.
        std::map<std::string, std::string> fetched = client->FetchConfig({});
        const std::scoped_lock lock(values->mutex);
        values->fetched = std::move(fetched);
        values->fetchedAt = std::chrono::steady_clock::now();
    });
}

engine::Task<void> HttpRemoteConfig::ActivateAsync() {
    const std::scoped_lock lock(_values->mutex);
    if (_values->fetched) {
        // Copied, not moved: FetchAsync needs `fetched` to stay filled for its age check.
        _values->active = *_values->fetched;
    }
    return engine::CompletedTask();
}

std::optional<std::string> HttpRemoteConfig::GetString(std::string_view key) {
    const std::scoped_lock lock(_values->mutex);
    const auto it = _values->active.find(std::string(key));
    if (it == _values->active.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::cloud
