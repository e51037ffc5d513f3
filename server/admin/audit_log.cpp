/*
 * Writes admin actions to the audit_log table and reads them back in pages, newest first. Details
 * are stored as JSON text and parsed again on reading.
 */
#include "server/admin/audit_log.h"

#include "common/time.h"
#include "server/auth/secret.h"
#include "server/tree/tree_store.h"

namespace pt::server::admin {

using nlohmann::json;
using store::Connection;

// The first 12 hex digits of the hash tell keys apart in the log without storing the key itself.
std::string AuditLog::ActorOf(const std::string& key) { return "key:" + auth::Sha256Hex(key).substr(0, 12); }

void AuditLog::Append(const std::string& actor, const std::string& action, const json& details) {
    _db.Write([&](Connection& c) { AppendIn(c, actor, action, details); });
}

// Runs on the caller's connection, so an entry can be written in the same Write as the change it
// records.
void AuditLog::AppendIn(Connection& c, const std::string& actor, const std::string& action, const json& details) {
    c.Prepare("INSERT INTO audit_log (at_ms, actor, action, details) VALUES (?, ?, ?, ?)")
        .Bind(1, common::UnixMillisNow())
        .Bind(2, actor)
        .Bind(3, action)
        .Bind(4, tree::Dump(details))
        .Run();
}

json AuditLog::Page(std::optional<std::int64_t> before, std::int64_t limit) {
    return _db.Read([&](Connection& c) {
        auto& stmt = c.Prepare("SELECT id, at_ms, actor, action, details FROM audit_log WHERE id < ? ORDER BY id DESC LIMIT ?");
        // One more than asked tells whether an older page exists.
        stmt.Bind(1, before.value_or(INT64_MAX)).Bind(2, limit + 1);
        json entries = json::array();
        json next = nullptr;
        while (stmt.Step()) {
            if (static_cast<std::int64_t>(entries.size()) == limit) {
                // With limit 2 and ids 9, 8, 7, the row 7 is only noticed: `next` becomes 8, and a
                // call with before = 8 starts at 7.
                next = entries.back()["id"];
                continue;
            }
            entries.push_back({{"id", stmt.Int(0)},
                               {"atMs", stmt.Int(1)},
                               {"actor", std::string(stmt.Text(2))},
                               {"action", std::string(stmt.Text(3))},
                               {"details", json::parse(stmt.Text(4))}});
        }
        return json{{"entries", std::move(entries)}, {"next", std::move(next)}};
    });
}

}  // namespace pt::server::admin
