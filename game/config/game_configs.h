#pragma once
// Tuning records of the three mini-games. Each holds difficulty rows keyed by the player's progress;
// `GetIncrementConfig` picks the row for a point (a score, a block index, a zone).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ConfigData::Remote::Games {

struct RunGameEntity {
    float SpeedMultiplier = 0;
    float AccelerationMultiplier = 0;
    float EnemySpawnChance = 0;
    float Enemy2SpawnChance = 0;
    float ItemChance = 0;
    float PowerupChance = 0;
    std::int32_t PowerupDurationInSeconds = 0;
    float IncrementDistance = 0;

    friend bool operator==(const RunGameEntity&, const RunGameEntity&) = default;
};

struct RunGameConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.Games.RunGameConfig";

    float BaseSpeed = 0;
    float BaseAcceleration = 0;
    std::vector<RunGameEntity> Values;
    bool _isSorted = false;  // set by the first lookup, which sorts Values; not stored

    // A copy of the row for `point` (a score). Throws std::out_of_range on an empty table.
    RunGameEntity GetIncrementConfig(int point);
};

struct StackGameEntity {
    float StackSpeedMultiplierMin = 0;
    float StackSpeedMultiplierMax = 0;
    std::int32_t StackSpawnCooldownInMillisecondsMin = 0;
    std::int32_t StackSpawnCooldownInMillisecondsMax = 0;
    float PowerupChance = 0;
    std::int32_t PowerupDurationInSeconds = 0;
    std::int32_t IncrementDistance = 0;
    float JumpBaseHeightMultiplier = 0;
    float JumpBaseDurationMultiplier = 0;

    friend bool operator==(const StackGameEntity&, const StackGameEntity&) = default;
};

struct StackGameConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.Games.StackGameConfig";

    float BaseJumpDuration = 0;
    float BaseJumpHeight = 0;
    float BaseBlockSpeed = 0;
    std::vector<StackGameEntity> Values;
    bool _isSorted = false;

    // A copy of the row for `point` (a spawned-block index).
    StackGameEntity GetIncrementConfig(int point);
};

struct FutureTwistGameEntity {
    float Acceleration = 0;
    std::int32_t ZoneLength = 0;
    std::int32_t ObstacleSetMin = 0;
    std::int32_t ObstacleSetMax = 0;

    friend bool operator==(const FutureTwistGameEntity&, const FutureTwistGameEntity&) = default;
};

struct FutureTwistGameConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.Games.FutureTwistGameConfig";

    float BaseSpeed = 0;
    float MaxSpeed = 0;
    std::int32_t PointsPerObstacle = 0;
    float PowerupDuration = 0;
    std::int32_t CharacterSizeMultiplier = 0;
    std::vector<FutureTwistGameEntity> Values;
    bool _isSorted = false;

    // A copy of the row for `point` (0 for the first zone).
    FutureTwistGameEntity GetIncrementConfig(int point);
};

// JSON forms: the fields in declaration order, rows as arrays of objects, `_isSorted` left out.
// Reading is strict: a missing key, a key of the wrong type or an empty `Values` throws
// json_fields::JsonFieldError naming the key.
void to_json(nlohmann::ordered_json& j, const RunGameEntity& e);
void to_json(nlohmann::ordered_json& j, const RunGameConfig& c);
void from_json(const nlohmann::ordered_json& j, RunGameConfig& c);
void to_json(nlohmann::ordered_json& j, const StackGameEntity& e);
void to_json(nlohmann::ordered_json& j, const StackGameConfig& c);
void from_json(const nlohmann::ordered_json& j, StackGameConfig& c);
void to_json(nlohmann::ordered_json& j, const FutureTwistGameEntity& e);
void to_json(nlohmann::ordered_json& j, const FutureTwistGameConfig& c);
void from_json(const nlohmann::ordered_json& j, FutureTwistGameConfig& c);

}  // namespace ConfigData::Remote::Games
