/*
 * Validates batches of analytics events and stores them, then counts them by name and by day.
 * Ingest passes each event to CheckEvent before it opens the write, so a bad event throws while
 * nothing is stored. CheckEvent matches the event against the table from Standard and returns the
 * name that goes into the name column, which both count methods group by. Counting uses the time
 * of receipt; the client's own time is stored beside it.
 */
#include "server/analytics/analytics_service.h"

#include <vector>

#include "common/time.h"
#include "server/api/error.h"
#include "server/tree/tree_store.h"

namespace pt::server::analytics {
namespace {

using nlohmann::json;
using store::Connection;

constexpr std::size_t kMaxEvents = 500;
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxTextBytes = 256;
constexpr std::size_t kMaxValues = 32;

enum class Type { String, Int, Bool };

struct FieldRule {
    const char* name;
    Type type;
};

// One row of the table CheckEvent works through: the fields an event must have, and whether it may
// carry "values". A new event type built from these parts takes a row in Standard and no new code.
struct StandardEvent {
    const char* name;
    std::vector<FieldRule> fields;
    bool values = false;  // carries a map of values
};

const std::vector<StandardEvent>& Standard() {
    // Built once, on the first call; C++ makes other threads wait while one builds it.
    static const std::vector<StandardEvent> events = {
        {"ItemSpent",
         {{"currencyType", Type::String}, {"transactionContext", Type::String}, {"amount", Type::Int}, {"itemId", Type::String}}},
        {"ItemAcquired",
         {{"currencyType", Type::String}, {"transactionContext", Type::String}, {"amount", Type::Int}, {"itemId", Type::String}}},
        {"LevelStart", {{"name", Type::String}}},
        {"LevelComplete", {{"name", Type::String}}, true},
        {"AdStart", {{"rewarded", Type::Bool}, {"adNetwork", Type::String}}},
        {"AdSkip", {{"rewarded", Type::Bool}, {"adNetwork", Type::String}}},
        {"AdComplete", {{"rewarded", Type::Bool}, {"adNetwork", Type::String}}},
        {"Custom", {{"name", Type::String}}, true},
    };
    return events;
}

// Length is counted in bytes, not characters. A number such as 3.0 is a float to the JSON library
// and so no Int.
bool Fits(const json& v, Type type) {
    switch (type) {
        case Type::String: return v.is_string() && v.get_ref<const std::string&>().size() <= kMaxTextBytes;
        case Type::Int: return v.is_number_integer();
        case Type::Bool: return v.is_boolean();
    }
    return false;
}

void CheckValues(const json& event, const std::string& where) {
    const auto it = event.find("values");
    if (it == event.end()) return;
    if (!it->is_object()) throw BadRequest(where + ".values: must be an object");
    if (it->size() > kMaxValues) throw BadRequest(where + ".values: at most " + std::to_string(kMaxValues) + " entries");
    for (auto v = it->begin(); v != it->end(); ++v) {
        if (v.key().empty() || v.key().size() > kMaxNameBytes) throw BadRequest(where + ".values: a key must be 1 to 64 bytes");
        // Nested objects, arrays, null and floats fail all three tests.
        if (!Fits(*v, Type::String) && !Fits(*v, Type::Int) && !Fits(*v, Type::Bool)) {
            throw BadRequest(where + ".values." + v.key() + ": must be an integer, a string or a boolean");
        }
    }
}

}  // namespace

// The table is searched in order and the matching row decides; falling out of the loop means the
// type is unknown. The index serves the message, as in "events[3].amount: is missing".
std::string CheckEvent(const json& event, std::size_t index) {
    const std::string where = "events[" + std::to_string(index) + "]";
    if (!event.is_object()) throw BadRequest(where + ": must be an object");
    const auto kind = event.find("event");
    if (kind == event.end() || !kind->is_string()) throw BadRequest(where + ".event: must name the event type");
    for (const StandardEvent& standard : Standard()) {
        if (*kind != standard.name) continue;
        for (const FieldRule& field : standard.fields) {
            const auto it = event.find(field.name);
            if (it == event.end()) throw BadRequest(where + "." + field.name + ": is missing");
            if (!Fits(*it, field.type)) throw BadRequest(where + "." + field.name + ": has the wrong type");
        }
        if (const auto time = event.find("time"); time != event.end() && !time->is_number_integer()) {
            throw BadRequest(where + ".time: must be Unix milliseconds");
        }
        if (const auto id = event.find("id"); id != event.end()) {
            if (!id->is_string() || id->get_ref<const std::string&>().empty() ||
                id->get_ref<const std::string&>().size() > kMaxNameBytes) {
                throw BadRequest(where + ".id: must be 1 to 64 bytes");
            }
        }
        if (standard.values) {
            CheckValues(event, where);
        } else if (event.contains("values")) {
            throw BadRequest(where + ".values: " + standard.name + " carries no values");
        }
        // A standard event is counted under its type, a Custom one under its own "name":
        // {"event":"Custom","name":"door"} returns "door".
        if (std::string(standard.name) != "Custom") return standard.name;
        const std::string& name = event["name"].get_ref<const std::string&>();
        // Fits has already held the name to 256 bytes; as a key to count under it must also be
        // non-empty and at most 64.
        if (name.empty() || name.size() > kMaxNameBytes) throw BadRequest(where + ".name: must be 1 to 64 bytes");
        return name;
    }
    throw BadRequest(where + ".event: unknown event type \"" + kind->get<std::string>().substr(0, 64) + "\"");
}

AnalyticsService::AnalyticsService(store::Database& db) : _db(db) {}

json AnalyticsService::Ingest(const std::string& userId, const json& body) {
    const auto events = body.is_object() ? body.find("events") : body.end();
    if (!body.is_object() || events == body.end() || !events->is_array()) {
        throw BadRequest("the body must be {\"events\": [...]}");
    }
    if (events->size() > kMaxEvents) throw BadRequest("events: at most " + std::to_string(kMaxEvents) + " per batch");
    std::vector<std::string> names;
    names.reserve(events->size());
    // The names run parallel to the events, index by index, and the write below relies on that.
    for (std::size_t i = 0; i < events->size(); ++i) names.push_back(CheckEvent((*events)[i], i));
    std::size_t duplicates = 0;
    _db.Write([&](Connection& c) {
        duplicates = 0;  // a retried job starts over
        auto& insert = c.Prepare(
            "INSERT INTO analytics_events (user_id, name, body, client_ms, received_ms) VALUES (?, ?, ?, ?, ?)");
        auto& remember = c.Prepare(
            "INSERT INTO analytics_event_ids (user_id, event_id) VALUES (?, ?) ON CONFLICT DO NOTHING");
        // One receipt time for the whole batch, so its events fall in the same day and on the same
        // side of a time bound.
        const std::int64_t now = common::UnixMillisNow();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const json& event = (*events)[i];
            // A client resends a batch whose reply it never saw; an id already stored is skipped.
            if (const auto id = event.find("id"); id != event.end()) {
                // The id is remembered in the same transaction as its event, so a failed write
                // forgets both and a resend is stored.
                remember.Reset().Bind(1, userId).Bind(2, id->get_ref<const std::string&>()).Run();
                // No row changed means this user's id was there already, from an earlier batch or
                // from earlier in this one.
                if (c.Changes() == 0) {
                    ++duplicates;
                    continue;
                }
            }
            insert.Reset().Bind(1, userId).Bind(2, names[i]).Bind(3, tree::Dump(event));
            if (const auto t = event.find("time"); t != event.end()) {
                insert.Bind(4, t->get<std::int64_t>());
            } else {
                // The statement is reused, so parameter 4 is set in both branches rather than left
                // over from the event before.
                insert.BindNull(4);
            }
            insert.Bind(5, now).Run();
        }
    });
    // Three events, one of them with a known id, give accepted 3 and duplicates 1.
    return {{"accepted", names.size()}, {"duplicates", duplicates}};
}

json AnalyticsService::Counts(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs) {
    return _db.Read([&](Connection& c) {
        auto& stmt = c.Prepare(
            "SELECT name, COUNT(*) FROM analytics_events WHERE received_ms >= ? AND received_ms < ? "
            "GROUP BY name ORDER BY name");
        // A bound not given becomes the far end of int64. The lower bound is included and the
        // upper excluded, so adjacent ranges don't count an event twice.
        stmt.Bind(1, sinceMs.value_or(INT64_MIN)).Bind(2, untilMs.value_or(INT64_MAX));
        json counts = json::object();
        while (stmt.Step()) counts[std::string(stmt.Text(0))] = stmt.Int(1);
        return json{{"counts", std::move(counts)}};
    });
}

json AnalyticsService::CountsByDay(std::optional<std::int64_t> sinceMs, std::optional<std::int64_t> untilMs) {
    constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
    return _db.Read([&](Connection& c) {
        auto& stmt = c.Prepare(
            "SELECT received_ms / 86400000, name, COUNT(*) FROM analytics_events WHERE received_ms >= ? AND received_ms < ? "
            "GROUP BY received_ms / 86400000, name ORDER BY 1");
        stmt.Bind(1, sinceMs.value_or(INT64_MIN)).Bind(2, untilMs.value_or(INT64_MAX));
        json counts = json::object();
        json days = json::array();
        while (stmt.Step()) {
            // The query's integer division numbers the days from the Unix epoch: 172800001 /
            // 86400000 = 2, and 2 * kDayMs = 172800000 is the start of that day. The literal in
            // the SQL must stay equal to kDayMs.
            const std::int64_t start = stmt.Int(0) * kDayMs;
            // The query orders by day, so a day's rows are adjacent and comparing with the last
            // day is enough to know when to open a new one.
            if (days.empty() || days.back()["dayStartMs"] != start)
                days.push_back({{"dayStartMs", start}, {"counts", json::object()}});
            const std::string name(stmt.Text(1));
            days.back()["counts"][name] = stmt.Int(2);
            // Sums the name over the days: two on one day and three on the next make 5.
            counts[name] = counts.value(name, std::int64_t{0}) + stmt.Int(2);
        }
        return json{{"counts", std::move(counts)}, {"days", std::move(days)}};
    });
}

}  // namespace pt::server::analytics
