/*
 * Checks a remote configuration table against a fixed description of its key and holds a starting
 * JSON text for the same keys. Validation finds the description, checks the top-level fields, then
 * the rows under "Values" if the key has them, and stops at the first failure. Each helper returns
 * an empty optional for success and otherwise a message, to which its caller adds the place on the
 * way out. The descriptions and the starting texts are separate lists tied only by the spelling of
 * keys and field names, so a change to one usually needs the same change in the other.
 */
#include "common/remote_config.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "common/wire.h"

namespace pt::common::remote_config {
namespace {

using nlohmann::json;

// Float also accepts whole numbers, so 1 passes for a multiplier, while Int refuses anything
// written with a fraction, even 5.0.
enum class Kind { Float, Int };
// What the game cannot survive, beyond the type: chances outside 0..1, negative durations or
// prices, more obstacle sets than a platform side holds, a jump or spawn time of 0 (the jump divides
// by its time; a spawn every frame buries the player).
enum class Limit { None, Chance, NonNegative, Positive, AtMost4 };

struct Field {
    std::string_view name;
    Kind kind;
    // With None the field still has to be present and pass the type and range test of its kind.
    Limit limit = Limit::None;
};

// A pair of fields where the first must not exceed the second.
struct Range {
    // Both names must also stand in the rowFields of the same shape, because CheckRows reads them
    // without looking whether they exist.
    std::string_view min;
    std::string_view max;
};

// Describes one key. The initializers in Shapes() fill these members by position, so an empty pair
// of braces there means "none" for that member: the first one of EggPriceConfig says it has no
// top-level fields.
struct Shape {
    std::string_view key;
    std::vector<Field> fields;
    std::vector<Field> rowFields;  // empty: the record has no "Values" table
    std::vector<Range> rowRanges;
};

// The names are compared letter for letter with the JSON, odd spellings such as "Mili" included.
// Respelling one here alone would make tables that still use the old name fail with "is missing".
const std::vector<Shape>& Shapes() {
    // Built on the first call and never changed afterwards, so the pointers FindShape hands out
    // stay valid. The string views inside point to literals, which live as long as the program.
    static const std::vector<Shape> shapes = {
        {"RunGameConfig98",
         {{"BaseSpeed", Kind::Float}, {"BaseAcceleration", Kind::Float}},
         {{"SpeedMultiplier", Kind::Float},
          {"AccelerationMultiplier", Kind::Float},
          {"EnemySpawnChance", Kind::Float, Limit::Chance},
          {"Enemy2SpawnChance", Kind::Float, Limit::Chance},
          {"ItemChance", Kind::Float, Limit::Chance},
          {"PowerupChance", Kind::Float, Limit::Chance},
          {"PowerupDurationInSeconds", Kind::Int, Limit::NonNegative},
          {"IncrementDistance", Kind::Float}},
         {}},
        {"StackGameConfigNew",
         {{"BaseJumpDuration", Kind::Float, Limit::Positive},
          {"BaseJumpHeight", Kind::Float},
          {"BaseBlockSpeed", Kind::Float}},
         {{"StackSpeedMultiplierMin", Kind::Float},
          {"StackSpeedMultiplierMax", Kind::Float},
          {"StackSpawnCooldownInMiliSecondsMin", Kind::Int, Limit::Positive},
          {"StackSpawnCooldownInMiliSecondsMax", Kind::Int, Limit::Positive},
          {"PowerupChance", Kind::Float, Limit::Chance},
          {"PowerupDurationInSeconds", Kind::Int, Limit::NonNegative},
          {"IncrementDistance", Kind::Int},
          {"JumpBaseHeightMultiplier", Kind::Float},
          {"JumpBaseDurationMultiplier", Kind::Float, Limit::Positive}},
         {{"StackSpeedMultiplierMin", "StackSpeedMultiplierMax"},
          {"StackSpawnCooldownInMiliSecondsMin", "StackSpawnCooldownInMiliSecondsMax"}}},
        {"FutureTwistConfigNew",
         {{"BaseSpeed", Kind::Float},
          {"MaxSpeed", Kind::Float},
          {"PointsPerObstacle", Kind::Int},
          {"PowerupDuration", Kind::Float, Limit::NonNegative},
          {"CharacterSizeMultiplier", Kind::Int}},
         {{"Acceleration", Kind::Float},
          {"ZoneLength", Kind::Int},
          {"ObstacleSetMin", Kind::Int},
          {"ObstacleSetMax", Kind::Int, Limit::AtMost4}},
         {{"ObstacleSetMin", "ObstacleSetMax"}}},
        {"EggPriceConfig", {}, {{"EggNumber", Kind::Int}, {"Price", Kind::Int, Limit::NonNegative}}, {}},
        {"EggUnlockConfig",
         {{"BronzeEggTimeInSeconds", Kind::Int, Limit::NonNegative},
          {"SilverEggTimeInSeconds", Kind::Int, Limit::NonNegative},
          {"GoldEggTimeInSeconds", Kind::Int, Limit::NonNegative}},
         {},
         {}},
        {"DefaultConfig",
         {{"SecondsOfReduceTheHatchTimeByAds", Kind::Int, Limit::NonNegative},
          {"SoftSlotPrice", Kind::Int, Limit::NonNegative}},
         {},
         {}},
    };
    return shapes;
}

// Exact, case-sensitive match by linear search; null means the key is unknown.
const Shape* FindShape(std::string_view key) {
    for (const Shape& shape : Shapes()) {
        if (shape.key == key) return &shape;
    }
    return nullptr;
}

// Runs before any numeric read of the value, since asking the JSON library for a double from, say,
// a string throws.
std::optional<std::string> CheckType(const json& value, Kind kind) {
    if (kind == Kind::Int) {
        if (!value.is_number_integer()) return "must be an integer";
        // The library keeps signed and unsigned integers apart, and each must be compared in its
        // own type. Read as signed, 18446744073709551615 would turn into -1 and pass; compared as
        // unsigned it is refused, as is 2147483648, one above the limit.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                          value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())) {
            return "is outside the 32-bit integer range";
        }
        return std::nullopt;
    }
    if (!value.is_number()) return "must be a number";
    const double d = value.get<double>();
    // The finite test is needed for NaN, which compares false with everything and would slip past
    // the size test. A finite double such as 1e39 is refused too, because it does not fit a float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return "is outside the float range";
    return std::nullopt;
}

// Takes a double for both kinds; a 32-bit integer converts to it exactly, so no limit is blurred.
// Bounds are inclusive except for Positive, which refuses 0 itself.
std::optional<std::string> CheckLimit(double v, Limit limit) {
    switch (limit) {
        case Limit::None: return std::nullopt;
        case Limit::Chance:
            if (v < 0.0 || v > 1.0) return "must be between 0 and 1";
            return std::nullopt;
        case Limit::NonNegative:
            if (v < 0.0) return "must not be negative";
            return std::nullopt;
        case Limit::Positive:
            if (!(v > 0.0)) return "must be above 0";
            return std::nullopt;
        case Limit::AtMost4:
            if (v > 4.0) return "must be at most 4";
            return std::nullopt;
    }
    // Not reached for the listed limits, as each case returns. With no default label, the compiler
    // can warn when a new limit has no case.
    return std::nullopt;
}

// Checks fields in the order of the description and reports the first that fails; names the
// description does not hold are ignored. `where` is the path put before the name: empty at the top
// level, "Values[2]." for the third row, giving "Values[2].PowerupChance: must be between 0 and 1
// (got 1.5)". A field present as null counts as a wrong type, not as missing.
std::optional<std::string> CheckFields(const json& object, std::span<const Field> fields, const std::string& where) {
    for (const Field& field : fields) {
        const auto it = object.find(field.name);
        const std::string at = where + std::string(field.name);
        if (it == object.end()) return at + ": is missing";
        if (auto error = CheckType(*it, field.kind)) return at + ": " + *error + " (got " + it->dump() + ")";
        // The conversion cannot throw here because CheckType has already proved the value a
        // number.
        if (auto error = CheckLimit(it->get<double>(), field.limit)) {
            return at + ": " + *error + " (got " + it->dump() + ")";
        }
    }
    return std::nullopt;
}

// `table` must already be known to be an object. Rows are checked one at a time, fields before
// ranges, so a bad range in row 0 is reported before a missing field in row 1.
std::optional<std::string> CheckRows(const json& table, const Shape& shape) {
    const auto values = table.find("Values");
    if (values == table.end()) return std::string("Values: is missing");
    if (!values->is_array()) return std::string("Values: must be an array of rows");
    // An empty array would pass the loop below without a single check, so it needs its own
    // refusal.
    if (values->empty()) return std::string("Values: the table has no rows");
    for (std::size_t i = 0; i < values->size(); ++i) {
        const json& row = (*values)[i];
        const std::string where = "Values[" + std::to_string(i) + "]";
        if (!row.is_object()) return where + ": must be an object";
        if (auto error = CheckFields(row, shape.rowFields, where + ".")) return error;
        for (const Range& range : shape.rowRanges) {
            // Indexing a const JSON object with an absent name is undefined, so this depends on
            // CheckFields having passed for the row. Equal ends are allowed: 1.1 and 1.1 pass,
            // while 3 and 2 give "is above ObstacleSetMax (3 > 2)".
            if (row[range.min].get<double>() > row[range.max].get<double>()) {
                return where + "." + std::string(range.min) + ": is above " + std::string(range.max) + " (" +
                       row[range.min].dump() + " > " + row[range.max].dump() + ")";
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool IsKnownKey(std::string_view key) {
    return FindShape(key) != nullptr;
}

// Returns nothing when the table is accepted, so a result that holds a value means failure. The
// message starts with the key, except for an unknown key, which is quoted in its own message.
std::optional<std::string> Validate(std::string_view key, const json& table) {
    const Shape* shape = FindShape(key);
    if (shape == nullptr) return "unknown configuration key \"" + std::string(key) + "\"";
    const std::string prefix = std::string(key) + ": ";
    if (!table.is_object()) return prefix + "the table must be a JSON object";
    if (auto error = CheckFields(table, shape->fields, "")) return prefix + *error;
    // Keys without row fields skip this step, so "Values" is neither required nor looked at for
    // them.
    if (!shape->rowFields.empty()) {
        if (auto error = CheckRows(table, *shape)) return prefix + *error;
    }
    return std::nullopt;
}

// The view points to a string literal and stays valid for the whole run. The text is unparsed
// JSON, and nothing here runs it through Validate, so edits must keep to the types and limits in
// Shapes().
std::string_view InitialText(std::string_view key) {
    // PowerupDurationInSeconds is an Int field, so it has to stay 5 and not become 5.0;
    // IncrementDistance is a Float in this table and could take either form.
    static constexpr std::string_view kRun = R"({"BaseSpeed":5.0,"BaseAcceleration":3.0,"Values":[
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.45,"Enemy2SpawnChance":0.3,"ItemChance":0.1,"PowerupChance":0.02,"PowerupDurationInSeconds":5,"IncrementDistance":30},
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.5,"Enemy2SpawnChance":0.5,"ItemChance":0.05,"PowerupChance":0.02,"PowerupDurationInSeconds":5,"IncrementDistance":60},
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.7,"Enemy2SpawnChance":0.7,"ItemChance":0.03,"PowerupChance":0.02,"PowerupDurationInSeconds":5,"IncrementDistance":90},
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.7,"Enemy2SpawnChance":0.7,"ItemChance":0.03,"PowerupChance":0.01,"PowerupDurationInSeconds":5,"IncrementDistance":120},
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.7,"Enemy2SpawnChance":0.7,"ItemChance":0.01,"PowerupChance":0.01,"PowerupDurationInSeconds":5,"IncrementDistance":150},
{"SpeedMultiplier":1,"AccelerationMultiplier":1,"EnemySpawnChance":0.7,"Enemy2SpawnChance":0.7,"ItemChance":0,"PowerupChance":0,"PowerupDurationInSeconds":5,"IncrementDistance":180}]})";
    static constexpr std::string_view kStack = R"({"BaseJumpDuration":1.0,"BaseJumpHeight":2.0,"BaseBlockSpeed":4.0,"Values":[
{"StackSpeedMultiplierMin":1.1,"StackSpeedMultiplierMax":1.1,"StackSpawnCooldownInMiliSecondsMin":1300,"StackSpawnCooldownInMiliSecondsMax":1500,"PowerupChance":0.05,"PowerupDurationInSeconds":5,"IncrementDistance":20,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6},
{"StackSpeedMultiplierMin":1.1,"StackSpeedMultiplierMax":1.3,"StackSpawnCooldownInMiliSecondsMin":900,"StackSpawnCooldownInMiliSecondsMax":1000,"PowerupChance":0.05,"PowerupDurationInSeconds":3,"IncrementDistance":40,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6},
{"StackSpeedMultiplierMin":1.3,"StackSpeedMultiplierMax":1.4,"StackSpawnCooldownInMiliSecondsMin":800,"StackSpawnCooldownInMiliSecondsMax":900,"PowerupChance":0.03,"PowerupDurationInSeconds":3,"IncrementDistance":60,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6},
{"StackSpeedMultiplierMin":1.4,"StackSpeedMultiplierMax":1.5,"StackSpawnCooldownInMiliSecondsMin":700,"StackSpawnCooldownInMiliSecondsMax":800,"PowerupChance":0.03,"PowerupDurationInSeconds":3,"IncrementDistance":60,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6},
{"StackSpeedMultiplierMin":1.5,"StackSpeedMultiplierMax":1.6,"StackSpawnCooldownInMiliSecondsMin":600,"StackSpawnCooldownInMiliSecondsMax":700,"PowerupChance":0.01,"PowerupDurationInSeconds":3,"IncrementDistance":100,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6},
{"StackSpeedMultiplierMin":1.6,"StackSpeedMultiplierMax":1.7,"StackSpawnCooldownInMiliSecondsMin":500,"StackSpawnCooldownInMiliSecondsMax":600,"PowerupChance":0,"PowerupDurationInSeconds":3,"IncrementDistance":1000,"JumpBaseHeightMultiplier":0.8,"JumpBaseDurationMultiplier":0.6}]})";
    // Each ObstacleSetMin has to stay at or below its ObstacleSetMax, which itself may not pass 4.
    static constexpr std::string_view kTwist = R"({"BaseSpeed":5.0,"MaxSpeed":10.0,"PointsPerObstacle":1,"PowerupDuration":5.0,"CharacterSizeMultiplier":3,"Values":[
{"Acceleration":0.01,"ZoneLength":50,"ObstacleSetMin":1,"ObstacleSetMax":1},
{"Acceleration":0.01,"ZoneLength":100,"ObstacleSetMin":1,"ObstacleSetMax":2},
{"Acceleration":0.01,"ZoneLength":150,"ObstacleSetMin":2,"ObstacleSetMax":2},
{"Acceleration":0.01,"ZoneLength":200,"ObstacleSetMin":2,"ObstacleSetMax":3},
{"Acceleration":0.01,"ZoneLength":250,"ObstacleSetMin":2,"ObstacleSetMax":3},
{"Acceleration":0.01,"ZoneLength":300,"ObstacleSetMin":3,"ObstacleSetMax":3}]})";
    static constexpr std::string_view kPrices = R"({"Values":[
{"EggNumber":1,"Price":500},{"EggNumber":2,"Price":600},{"EggNumber":3,"Price":750},{"EggNumber":4,"Price":1000},
{"EggNumber":5,"Price":1250},{"EggNumber":6,"Price":1500},{"EggNumber":7,"Price":1750},{"EggNumber":8,"Price":2000},
{"EggNumber":9,"Price":2500},{"EggNumber":10,"Price":3000},{"EggNumber":11,"Price":4000},{"EggNumber":12,"Price":5000},
{"EggNumber":13,"Price":10000}]})";
    // In hours these are 8, 16 and 24.
    static constexpr std::string_view kUnlock =
        R"({"BronzeEggTimeInSeconds":28800,"SilverEggTimeInSeconds":57600,"GoldEggTimeInSeconds":86400})";
    static constexpr std::string_view kDefault = R"({"SecondsOfReduceTheHatchTimeByAds":3600,"SoftSlotPrice":1000})";
    if (key == "RunGameConfig98") return kRun;
    if (key == "StackGameConfigNew") return kStack;
    if (key == "FutureTwistConfigNew") return kTwist;
    if (key == "EggPriceConfig") return kPrices;
    if (key == "EggUnlockConfig") return kUnlock;
    if (key == "DefaultConfig") return kDefault;
    // An unknown key gives an empty view, which is not valid JSON, so callers need to test for it
    // before parsing. A key added to Shapes() without a line above would end here as well,
    // although IsKnownKey accepts it.
    return {};
}

}  // namespace pt::common::remote_config
