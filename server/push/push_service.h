#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::push {

// Devices, their queued data messages and the long poll that delivers them.
// A device has a public token (the address an operator sends to) and a secret (its bearer
// when it polls); only the secret's hash is stored.
class PushService {
public:
    explicit PushService(store::Database& db);

    // Returns {"token":…, "secret":…}. `userId`, when not empty, is the user signed in on the
    // device, whom the operator then sees it under.
    nlohmann::json Register(const std::string& userId = {});
    // The device token of a valid device secret; throws ApiError 401 otherwise.
    std::string Authenticate(const std::string& secret);

    // Messages after `after` (default: the device's last acknowledged one), waiting up to
    // `wait` for one to arrive. Asking with `after` acknowledges everything up to it.
    nlohmann::json Poll(const std::string& device, std::optional<std::int64_t> after, std::chrono::milliseconds wait);

    // `to` is a device token or "all". Returns {"sent": n, "messageId": …}, which `alongside`
    // is given inside the send's own transaction.
    nlohmann::json Send(const nlohmann::json& request,
                        const std::function<void(store::Connection&, const nlohmann::json& result)>& alongside = {});

    // Wakes every waiting poll; later polls return at once.
    void Shutdown();

    // Polls waiting for a message right now (the operator's status shows it).
    std::size_t WaitingPolls();

private:
    nlohmann::json Fetch(const std::string& device, std::int64_t after);
    void Wake();

    store::Database& _db;
    std::mutex _mutex;
    std::condition_variable _arrived;  // notified after each durable send and at shutdown
    std::uint64_t _sends = 0;
    std::size_t _waiting = 0;
    bool _shutdown = false;
};

}  // namespace pt::server::push
