/*
 * Reads and writes the tuning tables of three games as JSON and finds the row that applies to a
 * given point. Each from_json takes the base values itself and hands the "Values" array to
 * ReadRows, which calls a reader for each row; the to_json functions write the same keys back.
 * Each GetIncrementConfig passes its own key column to the shared LookUp, which sorts the table in
 * place on the first call and afterwards only searches. Rows added or changed after that first
 * lookup are not sorted again.
 */
#include "game/config/game_configs.h"

#include "game/shared/json_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ConfigData::Remote::Games {

using json_fields::FloatToJson;
using json_fields::Json;
using json_fields::RequireFloat;
using json_fields::RequireInt;

namespace {

// Sorts once (stable, so of two equal keys the first stays first and the second is never
// returned), then takes the first row whose key is not below `point`, or the last row.
template <typename Row, typename Key, typename Point>
Row LookUp(std::vector<Row>& rows, bool& isSorted, Key key, Point point) {
    if (rows.empty()) {
        throw std::out_of_range("GetIncrementConfig: the table has no rows");
    }
    if (!isSorted) {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
        isSorted = true;
    }
    // A point of zero or less gets the first row whatever its key: with keys -5 and 10, point 0
    // gives the -5 row, where the loop below would give the row of 10.
    if (point <= 0 || rows.size() == 1) {
        return rows.front();
    }
    // Each key is the upper end of its row's range. With keys 100, 200 and 300, point 100 gives
    // the first row, 101 the second, and 301 leaves the loop and gives the last. The row is
    // returned by copy, so a caller cannot alter the table through it.
    for (const Row& row : rows) {
        if (key(row) >= point) {
            return row;
        }
    }
    return rows.back();
}

template <typename Row>
std::vector<Row> ReadRows(const Json& j, std::string_view where, Row (*readRow)(const Json&, std::string_view)) {
    const Json& values = json_fields::RequireArray(j, "Values", where);
    // An empty table is refused at reading, since LookUp would have no row to give for it.
    if (values.empty()) {
        throw json_fields::JsonFieldError(fmt::format("{}: key \"Values\" holds no rows", where));
    }
    std::vector<Row> rows;
    rows.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each row gets its own place name, such as RunGameConfig.Values[2] for the third one, so
        // that an error points to it.
        const std::string rowWhere = fmt::format("{}.Values[{}]", where, i);
        rows.push_back(readRow(json_fields::RequireObject(values[i], rowWhere), rowWhere));
    }
    return rows;
}

RunGameEntity ReadRunRow(const Json& j, std::string_view w) {
    return RunGameEntity{
        .SpeedMultiplier = RequireFloat(j, "SpeedMultiplier", w),
        .AccelerationMultiplier = RequireFloat(j, "AccelerationMultiplier", w),
        .EnemySpawnChance = RequireFloat(j, "EnemySpawnChance", w),
        .Enemy2SpawnChance = RequireFloat(j, "Enemy2SpawnChance", w),
        .ItemChance = RequireFloat(j, "ItemChance", w),
        .PowerupChance = RequireFloat(j, "PowerupChance", w),
        .PowerupDurationInSeconds = RequireInt(j, "PowerupDurationInSeconds", w),
        .IncrementDistance = RequireFloat(j, "IncrementDistance", w),
    };
}

// The JSON keys spell "Mili" with one l while the members have two. This reader and to_json must
// keep the same key spelling, or written tables could not be read back.
StackGameEntity ReadStackRow(const Json& j, std::string_view w) {
    return StackGameEntity{
        .StackSpeedMultiplierMin = RequireFloat(j, "StackSpeedMultiplierMin", w),
        .StackSpeedMultiplierMax = RequireFloat(j, "StackSpeedMultiplierMax", w),
        .StackSpawnCooldownInMillisecondsMin = RequireInt(j, "StackSpawnCooldownInMiliSecondsMin", w),
        .StackSpawnCooldownInMillisecondsMax = RequireInt(j, "StackSpawnCooldownInMiliSecondsMax", w),
        .PowerupChance = RequireFloat(j, "PowerupChance", w),
        .PowerupDurationInSeconds = RequireInt(j, "PowerupDurationInSeconds", w),
        .IncrementDistance = RequireInt(j, "IncrementDistance", w),
        .JumpBaseHeightMultiplier = RequireFloat(j, "JumpBaseHeightMultiplier", w),
        .JumpBaseDurationMultiplier = RequireFloat(j, "JumpBaseDurationMultiplier", w),
    };
}

FutureTwistGameEntity ReadTwistRow(const Json& j, std::string_view w) {
    return FutureTwistGameEntity{
        .Acceleration = RequireFloat(j, "Acceleration", w),
        .ZoneLength = RequireInt(j, "ZoneLength", w),
        .ObstacleSetMin = RequireInt(j, "ObstacleSetMin", w),
        .ObstacleSetMax = RequireInt(j, "ObstacleSetMax", w),
    };
}

}  // namespace

// Float holds every whole number exactly up to 16777216; a point of 16777217 becomes 16777216 and
// can match a row one point lower.
RunGameEntity RunGameConfig::GetIncrementConfig(int point) {
    // Run compares in float, with the point converted.
    return LookUp(Values, _isSorted, [](const RunGameEntity& r) { return r.IncrementDistance; },
                  static_cast<float>(point));
}

StackGameEntity StackGameConfig::GetIncrementConfig(int point) {
    return LookUp(Values, _isSorted, [](const StackGameEntity& r) { return r.IncrementDistance; }, point);
}

// ZoneLength is compared with the point directly and not added up row by row: with lengths 50 and
// 80, point 60 gives the row of 80.
FutureTwistGameEntity FutureTwistGameConfig::GetIncrementConfig(int point) {
    return LookUp(Values, _isSorted, [](const FutureTwistGameEntity& r) { return r.ZoneLength; }, point);
}

// Floats go through FloatToJson and integers are stored as they are, matching RequireFloat and
// RequireInt in ReadRunRow.
void to_json(Json& j, const RunGameEntity& e) {
    j = Json::object();
    j["SpeedMultiplier"] = FloatToJson(e.SpeedMultiplier);
    j["AccelerationMultiplier"] = FloatToJson(e.AccelerationMultiplier);
    j["EnemySpawnChance"] = FloatToJson(e.EnemySpawnChance);
    j["Enemy2SpawnChance"] = FloatToJson(e.Enemy2SpawnChance);
    j["ItemChance"] = FloatToJson(e.ItemChance);
    j["PowerupChance"] = FloatToJson(e.PowerupChance);
    j["PowerupDurationInSeconds"] = e.PowerupDurationInSeconds;
    j["IncrementDistance"] = FloatToJson(e.IncrementDistance);
}

void to_json(Json& j, const RunGameConfig& c) {
    j = Json::object();
    j["BaseSpeed"] = FloatToJson(c.BaseSpeed);
    j["BaseAcceleration"] = FloatToJson(c.BaseAcceleration);
    j["Values"] = c.Values;
}

void from_json(const Json& j, RunGameConfig& c) {
    constexpr std::string_view w = "RunGameConfig";
    json_fields::RequireObject(j, w);
    // The new record is complete before it is assigned, so a throw from a reader leaves c as it
    // was. _isSorted is not named here and takes its member default instead of the old value in c.
    c = RunGameConfig{
        .BaseSpeed = RequireFloat(j, "BaseSpeed", w),
        .BaseAcceleration = RequireFloat(j, "BaseAcceleration", w),
        .Values = ReadRows(j, w, &ReadRunRow),
    };
}

void to_json(Json& j, const StackGameEntity& e) {
    j = Json::object();
    j["StackSpeedMultiplierMin"] = FloatToJson(e.StackSpeedMultiplierMin);
    j["StackSpeedMultiplierMax"] = FloatToJson(e.StackSpeedMultiplierMax);
    j["StackSpawnCooldownInMiliSecondsMin"] = e.StackSpawnCooldownInMillisecondsMin;
    j["StackSpawnCooldownInMiliSecondsMax"] = e.StackSpawnCooldownInMillisecondsMax;
    j["PowerupChance"] = FloatToJson(e.PowerupChance);
    j["PowerupDurationInSeconds"] = e.PowerupDurationInSeconds;
    j["IncrementDistance"] = e.IncrementDistance;
    j["JumpBaseHeightMultiplier"] = FloatToJson(e.JumpBaseHeightMultiplier);
    j["JumpBaseDurationMultiplier"] = FloatToJson(e.JumpBaseDurationMultiplier);
}

void to_json(Json& j, const StackGameConfig& c) {
    j = Json::object();
    j["BaseJumpDuration"] = FloatToJson(c.BaseJumpDuration);
    j["BaseJumpHeight"] = FloatToJson(c.BaseJumpHeight);
    j["BaseBlockSpeed"] = FloatToJson(c.BaseBlockSpeed);
    // This calls the row's to_json for each element. A field added to StackGameEntity belongs
    // there and in ReadStackRow together, because the reader throws on a key that was not written.
    j["Values"] = c.Values;
}

void from_json(const Json& j, StackGameConfig& c) {
    constexpr std::string_view w = "StackGameConfig";
    json_fields::RequireObject(j, w);
    c = StackGameConfig{
        .BaseJumpDuration = RequireFloat(j, "BaseJumpDuration", w),
        .BaseJumpHeight = RequireFloat(j, "BaseJumpHeight", w),
        .BaseBlockSpeed = RequireFloat(j, "BaseBlockSpeed", w),
        .Values = ReadRows(j, w, &ReadStackRow),
    };
}

void to_json(Json& j, const FutureTwistGameEntity& e) {
    j = Json::object();
    j["Acceleration"] = FloatToJson(e.Acceleration);
    j["ZoneLength"] = e.ZoneLength;
    j["ObstacleSetMin"] = e.ObstacleSetMin;
    j["ObstacleSetMax"] = e.ObstacleSetMax;
}

void to_json(Json& j, const FutureTwistGameConfig& c) {
    j = Json::object();
    j["BaseSpeed"] = FloatToJson(c.BaseSpeed);
    j["MaxSpeed"] = FloatToJson(c.MaxSpeed);
    j["PointsPerObstacle"] = c.PointsPerObstacle;
    j["PowerupDuration"] = FloatToJson(c.PowerupDuration);
    j["CharacterSizeMultiplier"] = c.CharacterSizeMultiplier;
    j["Values"] = c.Values;
}

// PointsPerObstacle and CharacterSizeMultiplier are read as integers, unlike the speeds and
// PowerupDuration beside them.
void from_json(const Json& j, FutureTwistGameConfig& c) {
    constexpr std::string_view w = "FutureTwistGameConfig";
    json_fields::RequireObject(j, w);
    c = FutureTwistGameConfig{
        .BaseSpeed = RequireFloat(j, "BaseSpeed", w),
        .MaxSpeed = RequireFloat(j, "MaxSpeed", w),
        .PointsPerObstacle = RequireInt(j, "PointsPerObstacle", w),
        .PowerupDuration = RequireFloat(j, "PowerupDuration", w),
        .CharacterSizeMultiplier = RequireInt(j, "CharacterSizeMultiplier", w),
        .Values = ReadRows(j, w, &ReadTwistRow),
    };
}

}  // namespace ConfigData::Remote::Games
