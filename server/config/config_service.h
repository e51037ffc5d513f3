#pragma once

#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::config {

// The six remote configuration values. Each starts as the built-in table and is replaced
// only by an operator upload that passes the table's shape check.
class ConfigService {
public:
    // Stores the built-in table of every key that has no value yet.
    explicit ConfigService(store::Database& db);

    // {"values": {key: JSON text, …}, "updatedMs": latest upload} as a JSON text.
    std::string FetchAll();

    // Throws ApiError 400 with the validator's message when the table is refused. `alongside`
    // runs in the upload's own transaction (the operator's audit entry lands with it or not at all).
    // Throws what Upload would refuse the table with; stores nothing.
    static void Check(const std::string& key, const nlohmann::json& table);
    void Upload(const std::string& key, const nlohmann::json& table,
                const std::function<void(store::Connection&)>& alongside = {});

private:
    store::Database& _db;
    std::mutex _mutex;
    void Forget();

    std::string _cached;            // FetchAll's reply; emptied by every upload, here or in another process
    std::uint64_t _generation = 0;  // counts uploads, so a reply read across one is not held
};

}  // namespace pt::server::config
