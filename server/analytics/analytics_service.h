#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::analytics {

// Stores batches of the game's analytics events for later reading.
class AnalyticsService {
public:
    explicit AnalyticsService(store::Database& db);

    // Checks every event of {"events":[…]} and stores them all, or none. Returns {"accepted": n,
    // "duplicates": d}: every event counts as accepted, and d of them carried an "id" this user
    // had sent before and were not stored again.
    nlohmann::json Ingest(const std::string& userId, const nlohmann::json& body);

    // Events per name ({"counts":{name: n}}), received in [sinceMs, untilMs) when given.
    nlohmann::json Counts(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs);
    // The same, with "days": [{"dayStartMs", "counts": {name: n}}, …], oldest first, one per UTC
    // day that received any.
    nlohmann::json CountsByDay(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs);

private:
    store::Database& _db;
};

// The name an event is counted under (the standard event's type, or a custom event's name);
// throws ApiError 400 naming the event index and field when the event has the wrong shape.
std::string CheckEvent(const nlohmann::json& event, std::size_t index);

}  // namespace pt::server::analytics
