/*
 * Serves the remote configuration as one JSON text and holds that reply in memory between uploads.
 * Construction fills in the keys that have no row yet, and FetchAll answers from the held reply or
 * rebuilds it from the table. Upload checks a table, writes it, notifies other processes and drops
 * the held reply. The mutex guards only the reply and its generation number, and is not held
 * during database work.
 */
#include "server/config/config_service.h"

#include <algorithm>

#include "common/remote_config.h"
#include "common/time.h"
#include "common/wire.h"
#include "server/api/error.h"
#include "server/tree/tree_store.h"

namespace pt::server::config {

using nlohmann::json;
using store::Connection;

constexpr const char* kConfigChannel = "pt_config";

ConfigService::ConfigService(store::Database& db) : _db(db) {
    // An upload through another process empties the reply held here.
    _db.Subscribe(kConfigChannel, [this](const std::string&) { Forget(); });
    // A row already there is left alone, so a restart keeps uploaded values. Built-in rows carry
    // updated_ms 0, so FetchAll reports 0 until the first upload.
    _db.Write([](Connection& c) {
        auto& insert =
            c.Prepare("INSERT INTO remote_config (key, value, updated_ms) VALUES (?, ?, 0) ON CONFLICT (key) DO NOTHING");
        for (const std::string_view key : common::wire::kRemoteConfigKeys) {
            // Stored compact, as an upload would be.
            const std::string text = tree::Dump(json::parse(common::remote_config::InitialText(key)));
            insert.Reset().Bind(1, key).Bind(2, text).Run();
        }
    });
}

std::string ConfigService::FetchAll() {
    std::uint64_t generation = 0;
    {
        const std::scoped_lock lock(_mutex);
        if (!_cached.empty()) return _cached;
        // Remembered before the read: if it is 4 here and an upload makes it 5 meanwhile, the
        // reply is still returned but not held.
        generation = _generation;
    }
    std::string body = _db.Read([](Connection& c) {
        json values = json::object();
        std::int64_t updated = 0;
        auto& stmt = c.Prepare("SELECT key, value, updated_ms FROM remote_config ORDER BY key");
        while (stmt.Step()) {
            values[std::string(stmt.Text(0))] = std::string(stmt.Text(1));
            updated = std::max(updated, stmt.Int(2));
        }
        return tree::Dump(json{{"values", std::move(values)}, {"updatedMs", updated}});
    });
    const std::scoped_lock lock(_mutex);
    if (generation == _generation) _cached = body;  // not across an upload
    return body;
}

void ConfigService::Check(const std::string& key, const json& table) {
    if (!common::remote_config::IsKnownKey(key)) {
        throw NotFound("unknown configuration key \"" + key.substr(0, 64) + "\"");
    }
    if (auto error = common::remote_config::Validate(key, table)) {
        // "<key>: <field>: <why>", or "<key>: <why>" for the table as a whole.
        std::string_view rest = std::string_view(*error).substr(std::min(error->size(), key.size() + 2));
        // With the key "abc", the error "abc: rows: too few" loses its first 5 characters and
        // yields the field "rows".
        const std::size_t colon = rest.find(": ");
        throw ApiError(400, "invalid_config", *error)
            .WithField(colon == std::string_view::npos ? "" : std::string(rest.substr(0, colon)));
    }
}

void ConfigService::Upload(const std::string& key, const json& table, const std::function<void(Connection&)>& alongside) {
    Check(key, table);
    _db.Write([&](Connection& c) {
        c.Prepare("UPDATE remote_config SET value = ?, updated_ms = ? WHERE key = ?")
            .Bind(1, tree::Dump(table))
            .Bind(2, common::UnixMillisNow())
            .Bind(3, key)
            .Run();
        c.Notify(kConfigChannel, key);
        if (alongside) alongside(c);
    });
    // Only after the write has returned: dropped earlier, the old value could be read and held
    // again.
    Forget();
}

void ConfigService::Forget() {
    const std::scoped_lock lock(_mutex);
    _cached.clear();
    ++_generation;
}

}  // namespace pt::server::config
