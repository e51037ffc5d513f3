#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::admin {

// What the operator changed through the admin endpoints: who (an identifier derived from the
// key, never the key), what (the endpoint and a summary of its arguments) and when.
class AuditLog {
public:
    explicit AuditLog(store::Database& db) : _db(db) {}

    // "key:" and the first 12 hex digits of the key's SHA-256: tells keys apart, reveals nothing.
    static std::string ActorOf(const std::string& key);

    // Appends one entry, durable on return. `details` must hold no secret.
    void Append(const std::string& actor, const std::string& action, const nlohmann::json& details);
    // The same inside a write transaction that is already open: the change it logs and its entry
    // are committed together.
    static void AppendIn(store::Connection& c, const std::string& actor, const std::string& action,
                         const nlohmann::json& details);

    // Entries newest first, `limit` of them, older than the entry `before` when given:
    // {"entries": [{"id", "atMs", "actor", "action", "details"}, …], "next": <id to pass as before, or null>}.
    nlohmann::json Page(std::optional<std::int64_t> before, std::int64_t limit);

private:
    store::Database& _db;
};

}  // namespace pt::server::admin
