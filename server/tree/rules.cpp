/*
 * Decides what a caller may read or write in the tree, and what shape a written value must have.
 * The operator passes at once; a signed-in user's path is matched against a short list of
 * permitted forms, and what matches none is refused. For writes, the matching form also picks the
 * field rules the value is checked against. Refusals are thrown, so returning normally means
 * permission.
 */
#include "server/tree/rules.h"

#include <algorithm>
#include <limits>

#include "common/wire.h"
#include "server/api/error.h"

namespace pt::server::tree {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxNameBytes = 128;

enum class Type { String, Int32, NonNegativeInt32, NonNegativeInt64 };

struct FieldRule {
    const char* name;
    Type type;
};

// Types are matched without conversion: 3.0 is a floating-point number in the parsed JSON and
// fails the integer rules.
bool Fits(const json& v, Type type) {
    switch (type) {
        case Type::String: return v.is_string();
        case Type::Int32:
            // Large unsigned values must be refused before the signed read: 18446744073709551615
            // would turn into -1 there and pass the range test.
            return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT32_MAX) &&
                   v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        case Type::NonNegativeInt32: return Fits(v, Type::Int32) && v.get<std::int64_t>() >= 0;
        case Type::NonNegativeInt64:
            return v.is_number_integer() && !(v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX) &&
                   v.get<std::int64_t>() >= 0;
    }
    return false;
}

const char* Describe(Type type) {
    switch (type) {
        case Type::String: return "a string";
        case Type::Int32: return "a 32-bit integer";
        case Type::NonNegativeInt32: return "a non-negative 32-bit integer";
        case Type::NonNegativeInt64: return "a non-negative integer (Unix milliseconds)";
    }
    return "";
}

// The record must hold exactly these fields, its "Id" must be the caller's own id.
void CheckRecord(const std::string& what, const json& value, std::initializer_list<FieldRule> fields,
                 const std::string& ownId) {
    if (!value.is_object()) throw BadRequest(what + ": the value must be a JSON object");
    // This loop proves that the listed fields exist with the right type; the next one refuses
    // extras. Together they demand the exact set.
    for (const FieldRule& field : fields) {
        const auto it = value.find(field.name);
        if (it == value.end()) throw BadRequest(what + "." + field.name + ": is missing");
        if (!Fits(*it, field.type)) throw BadRequest(what + "." + field.name + ": must be " + Describe(field.type));
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool known = std::any_of(fields.begin(), fields.end(), [&](const FieldRule& f) { return it.key() == f.name; });
        if (!known) throw BadRequest(what + ": unexpected field \"" + it.key() + "\"");
    }
    // Relies on the first loop: `fields` must list "Id" as a String, because [] on a const object
    // needs the key to exist and get_ref throws on another type.
    if (value["Id"].get_ref<const std::string&>() != ownId) {
        throw BadRequest(what + ".Id: must be the signed-in user's id");
    }
}

bool IsScoreGame(const std::string& name) {
    const auto& games = common::wire::kScoreGames;
    return std::find(games.begin(), games.end(), name) != games.end();
}

}  // namespace

void CheckRead(const Caller& caller, const Path& path) {
    if (caller.admin) return;
    // Sizes are tested before keys are indexed, as the root path is empty. "Scores" can be read
    // whole, but "Users" alone is refused, so a user cannot list the others.
    const bool allowed = (!path.empty() && path[0] == "Scores") ||
                         (path.size() == 1 && path[0] == "ServerTime") ||
                         (path.size() >= 2 && path[0] == "Users" && path[1] == caller.userId);
    if (!allowed) throw Forbidden("reading \"" + Join(path) + "\" is not allowed");
}

// A null value, which deletes a node, fails the shape checks below, so a signed-in user can
// replace records but not remove them.
void CheckWrite(const Caller& caller, const Path& path, const json& value) {
    if (caller.admin) return;
    const std::string where = Join(path);
    // The sizes are exact: the coin record is written whole, and a path such as "Users/<own
    // id>/CurrencyCount" falls through to the refusal at the end.
    if (path.size() == 2 && path[0] == "Users" && path[1] == caller.userId) {
        CheckRecord(where, value,
                    {{"Id", Type::String}, {"Version", Type::NonNegativeInt64}, {"CurrencyCount", Type::Int32}},
                    caller.userId);
        return;
    }
    if (path.size() == 3 && path[0] == "Users" && path[1] == caller.userId && path[2] == "Version") {
        if (!Fits(value, Type::NonNegativeInt64)) throw BadRequest(where + ": must be " + Describe(Type::NonNegativeInt64));
        return;
    }
    if (path.size() == 3 && path[0] == "Scores" && path[2] == caller.userId) {
        // Checked before the value, so an unknown game gives 403 even when the entry is malformed
        // too.
        if (!IsScoreGame(path[1])) throw Forbidden("\"" + path[1] + "\" is not a game with a weekly table");
        CheckRecord(where, value,
                    {{"Id", Type::String},
                     {"ScoreCount", Type::NonNegativeInt32},
                     {"Name", Type::String},
                     {"TimeStamp", Type::NonNegativeInt64}},
                    caller.userId);
        // CheckRecord has already shown that "Name" is a string. The size is in bytes, so
        // non-ASCII names reach the limit with fewer characters.
        if (value["Name"].get_ref<const std::string&>().size() > kMaxNameBytes) {
            throw BadRequest(where + ".Name: must be at most " + std::to_string(kMaxNameBytes) + " bytes");
        }
        return;
    }
    // Refusal is the default: a new writable path needs its own branch above, ending in a return.
    throw Forbidden("writing \"" + where + "\" is not allowed");
}

}  // namespace pt::server::tree
