#include "game/config/embed_configs.h"

#include "game/shared/json_fields.h"

#include <string_view>

namespace ConfigData::Remote {

namespace {

// The tables shipped with the game, used whenever remote configuration is not available.
constexpr std::string_view RunText = R"json({
  "BaseSpeed": 5.0,
  "BaseAcceleration": 3.0,
  "Values": [
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.45, "Enemy2SpawnChance": 0.3, "ItemChance": 0.1, "PowerupChance": 0.02, "PowerupDurationInSeconds": 5, "IncrementDistance": 30},
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.5, "Enemy2SpawnChance": 0.5, "ItemChance": 0.05, "PowerupChance": 0.02, "PowerupDurationInSeconds": 5, "IncrementDistance": 60},
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.7, "Enemy2SpawnChance": 0.7, "ItemChance": 0.03, "PowerupChance": 0.02, "PowerupDurationInSeconds": 5, "IncrementDistance": 90},
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.7, "Enemy2SpawnChance": 0.7, "ItemChance": 0.03, "PowerupChance": 0.01, "PowerupDurationInSeconds": 5, "IncrementDistance": 120},
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.7, "Enemy2SpawnChance": 0.7, "ItemChance": 0.01, "PowerupChance": 0.01, "PowerupDurationInSeconds": 5, "IncrementDistance": 150},
    {"SpeedMultiplier": 1, "AccelerationMultiplier": 1, "EnemySpawnChance": 0.7, "Enemy2SpawnChance": 0.7, "ItemChance": 0, "PowerupChance": 0, "PowerupDurationInSeconds": 5, "IncrementDistance": 180}
  ]
})json";

constexpr std::string_view StackText = R"json({
  "BaseJumpDuration": 1.0,
  "BaseJumpHeight": 2.0,
  "BaseBlockSpeed": 4.0,
  "Values": [
    {"StackSpeedMultiplierMin": 1.1, "StackSpeedMultiplierMax": 1.1, "StackSpawnCooldownInMiliSecondsMin": 1300, "StackSpawnCooldownInMiliSecondsMax": 1500, "PowerupChance": 0.05, "PowerupDurationInSeconds": 5, "IncrementDistance": 20, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6},
    {"StackSpeedMultiplierMin": 1.1, "StackSpeedMultiplierMax": 1.3, "StackSpawnCooldownInMiliSecondsMin": 900, "StackSpawnCooldownInMiliSecondsMax": 1000, "PowerupChance": 0.05, "PowerupDurationInSeconds": 3, "IncrementDistance": 40, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6},
    {"StackSpeedMultiplierMin": 1.3, "StackSpeedMultiplierMax": 1.4, "StackSpawnCooldownInMiliSecondsMin": 800, "StackSpawnCooldownInMiliSecondsMax": 900, "PowerupChance": 0.03, "PowerupDurationInSeconds": 3, "IncrementDistance": 60, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6},
    {"StackSpeedMultiplierMin": 1.4, "StackSpeedMultiplierMax": 1.5, "StackSpawnCooldownInMiliSecondsMin": 700, "StackSpawnCooldownInMiliSecondsMax": 800, "PowerupChance": 0.03, "PowerupDurationInSeconds": 3, "IncrementDistance": 60, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6},
    {"StackSpeedMultiplierMin": 1.5, "StackSpeedMultiplierMax": 1.6, "StackSpawnCooldownInMiliSecondsMin": 600, "StackSpawnCooldownInMiliSecondsMax": 700, "PowerupChance": 0.01, "PowerupDurationInSeconds": 3, "IncrementDistance": 100, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6},
    {"StackSpeedMultiplierMin": 1.6, "StackSpeedMultiplierMax": 1.7, "StackSpawnCooldownInMiliSecondsMin": 500, "StackSpawnCooldownInMiliSecondsMax": 600, "PowerupChance": 0, "PowerupDurationInSeconds": 3, "IncrementDistance": 1000, "JumpBaseHeightMultiplier": 0.8, "JumpBaseDurationMultiplier": 0.6}
  ]
})json";

constexpr std::string_view FutureTwistText = R"json({
  "BaseSpeed": 5.0,
  "MaxSpeed": 10.0,
  "PointsPerObstacle": 1,
  "PowerupDuration": 5.0,
  "CharacterSizeMultiplier": 3,
  "Values": [
    {"Acceleration": 0.01, "ZoneLength": 50, "ObstacleSetMin": 1, "ObstacleSetMax": 1},
    {"Acceleration": 0.01, "ZoneLength": 100, "ObstacleSetMin": 1, "ObstacleSetMax": 2},
    {"Acceleration": 0.01, "ZoneLength": 150, "ObstacleSetMin": 2, "ObstacleSetMax": 2},
    {"Acceleration": 0.01, "ZoneLength": 200, "ObstacleSetMin": 2, "ObstacleSetMax": 3},
    {"Acceleration": 0.01, "ZoneLength": 250, "ObstacleSetMin": 2, "ObstacleSetMax": 3},
    {"Acceleration": 0.01, "ZoneLength": 300, "ObstacleSetMin": 3, "ObstacleSetMax": 3}
  ]
})json";

constexpr std::string_view EggPriceText = R"json({
  "Values": [
    {"EggNumber": 1, "Price": 500},
    {"EggNumber": 2, "Price": 600},
    {"EggNumber": 3, "Price": 750},
    {"EggNumber": 4, "Price": 1000},
    {"EggNumber": 5, "Price": 1250},
    {"EggNumber": 6, "Price": 1500},
    {"EggNumber": 7, "Price": 1750},
    {"EggNumber": 8, "Price": 2000},
    {"EggNumber": 9, "Price": 2500},
    {"EggNumber": 10, "Price": 3000},
    {"EggNumber": 11, "Price": 4000},
    {"EggNumber": 12, "Price": 5000},
    {"EggNumber": 13, "Price": 10000}
  ]
})json";

template <typename T>
T ParseEmbedded(std::string_view text) {
    return json_fields::Parse(text, T::FullName).template get<T>();
}

}  // namespace

Games::RunGameConfig EmbedConfigs::RunGameConfig() { return ParseEmbedded<Games::RunGameConfig>(RunText); }
Games::StackGameConfig EmbedConfigs::StackGameConfig() { return ParseEmbedded<Games::StackGameConfig>(StackText); }
Games::FutureTwistGameConfig EmbedConfigs::FutureTwistGameConfig() {
    return ParseEmbedded<Games::FutureTwistGameConfig>(FutureTwistText);
}
ConfigData::Remote::EggPriceConfig EmbedConfigs::EggPriceConfig() {
    return ParseEmbedded<ConfigData::Remote::EggPriceConfig>(EggPriceText);
}

std::string_view EmbedConfigs::RunGameConfigText() { return RunText; }
std::string_view EmbedConfigs::StackGameConfigText() { return StackText; }
std::string_view EmbedConfigs::FutureTwistGameConfigText() { return FutureTwistText; }
std::string_view EmbedConfigs::EggPriceConfigText() { return EggPriceText; }

}  // namespace ConfigData::Remote
