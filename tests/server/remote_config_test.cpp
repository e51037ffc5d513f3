// Operator uploads of tuning tables: refused with the key, row and field at fault.

#include <gtest/gtest.h>

#include <functional>

#include "common/remote_config.h"
#include "common/wire.h"

namespace pt::common::remote_config {
namespace {

using nlohmann::json;

// Feeds tuning tables to Validate and checks its answer: no error for the built-in tables, and a
// message that starts with the key and the place at fault for a damaged one. Both tests take their
// tables from InitialText, so a damaged table differs from an accepted one by the change its case
// makes. The second test therefore leans on the first: if a built-in table were refused as it
// stands, a refusal would no longer show that the change caused it.
TEST(RemoteConfigValidation, BuiltInTablesPass) {
    for (const std::string_view key : wire::kRemoteConfigKeys) {
        const json table = json::parse(InitialText(key));
        EXPECT_EQ(Validate(key, table), std::nullopt) << key;
    }
    // A known key must match in full: "RunGameConfig98", used below, is accepted, but the same
    // name without its last two digits is not.
    EXPECT_FALSE(IsKnownKey("RunGameConfig"));
}

TEST(RemoteConfigValidation, RefusalsNameKeyRowAndField) {
    struct Case {
        std::string key;
        // Edits the parsed table in place through the reference, so a case can also replace the
        // whole table, as the last one does with an array.
        std::function<void(json&)> change;
        std::string message;
    };
    // Rows count from zero and must exist in the built-in table: Values[12] needs 13 rows, because
    // indexing past the end of a JSON array fills the gap with nulls and an earlier row would be
    // at fault. A case should break one rule alone. Setting both cooldown ends to 0 keeps Min from
    // being above Max, which leaves the "above 0" rule, and 1LL << 33 is 8589934592, past the
    // 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"RunGameConfig98", [](json& t) { t["Values"] = json::array(); }, "RunGameConfig98: Values: the table has no rows"},
        {"RunGameConfig98", [](json& t) { t.erase("Values"); }, "RunGameConfig98: Values: is missing"},
        {"RunGameConfig98", [](json& t) { t["Values"][3]["ItemChance"] = 1.5; },
         "RunGameConfig98: Values[3].ItemChance: must be between 0 and 1"},
        {"RunGameConfig98", [](json& t) { t["Values"][0]["EnemySpawnChance"] = -0.1; },
         "RunGameConfig98: Values[0].EnemySpawnChance: must be between 0 and 1"},
        {"RunGameConfig98", [](json& t) { t["Values"][5]["PowerupDurationInSeconds"] = -1; },
         "RunGameConfig98: Values[5].PowerupDurationInSeconds: must not be negative"},
        {"RunGameConfig98", [](json& t) { t["BaseSpeed"] = "fast"; }, "RunGameConfig98: BaseSpeed: must be a number"},
        {"StackGameConfigNew", [](json& t) { t["Values"][1].erase("PowerupChance"); },
         "StackGameConfigNew: Values[1].PowerupChance: is missing"},
        {"StackGameConfigNew", [](json& t) { t["Values"][0]["StackSpeedMultiplierMin"] = 2.0; },
         "StackGameConfigNew: Values[0].StackSpeedMultiplierMin: is above StackSpeedMultiplierMax"},
        {"StackGameConfigNew", [](json& t) { t["Values"][2]["StackSpawnCooldownInMiliSecondsMin"] = 5000; },
         "StackGameConfigNew: Values[2].StackSpawnCooldownInMiliSecondsMin: is above"},
        {"StackGameConfigNew", [](json& t) { t["BaseJumpDuration"] = 0; }, "StackGameConfigNew: BaseJumpDuration: must be above 0"},
        {"StackGameConfigNew", [](json& t) { t["Values"][3]["JumpBaseDurationMultiplier"] = 0.0; },
         "StackGameConfigNew: Values[3].JumpBaseDurationMultiplier: must be above 0"},
        {"StackGameConfigNew",
         [](json& t) { t["Values"][1]["StackSpawnCooldownInMiliSecondsMin"] = t["Values"][1]["StackSpawnCooldownInMiliSecondsMax"] = 0; },
         "StackGameConfigNew: Values[1].StackSpawnCooldownInMiliSecondsMin: must be above 0"},
        {"StackGameConfigNew", [](json& t) { t["Values"][2]["IncrementDistance"] = 1.5; },
         "StackGameConfigNew: Values[2].IncrementDistance: must be an integer"},
        {"FutureTwistConfigNew", [](json& t) { t["Values"][4]["ObstacleSetMax"] = 5; },
         "FutureTwistConfigNew: Values[4].ObstacleSetMax: must be at most 4"},
        {"FutureTwistConfigNew", [](json& t) { t["Values"][0]["ObstacleSetMin"] = 2; },
         "FutureTwistConfigNew: Values[0].ObstacleSetMin: is above ObstacleSetMax"},
        {"FutureTwistConfigNew", [](json& t) { t["PowerupDuration"] = -5.0; },
         "FutureTwistConfigNew: PowerupDuration: must not be negative"},
        {"EggPriceConfig", [](json& t) { t["Values"][12]["Price"] = -10; },
         "EggPriceConfig: Values[12].Price: must not be negative"},
        {"EggPriceConfig", [](json& t) { t["Values"][0]["Price"] = "500"; },
         "EggPriceConfig: Values[0].Price: must be an integer"},
        {"EggPriceConfig", [](json& t) { t["Values"][0] = 7; }, "EggPriceConfig: Values[0]: must be an object"},
        {"EggPriceConfig", [](json& t) { t["Values"][1]["EggNumber"] = 1LL << 33; },
         "EggPriceConfig: Values[1].EggNumber: is outside the 32-bit integer range"},
        {"EggUnlockConfig", [](json& t) { t["GoldEggTimeInSeconds"] = -1; },
         "EggUnlockConfig: GoldEggTimeInSeconds: must not be negative"},
        {"DefaultConfig", [](json& t) { t.erase("SoftSlotPrice"); }, "DefaultConfig: SoftSlotPrice: is missing"},
        {"DefaultConfig", [](json& t) { t = json::array(); }, "DefaultConfig: the table must be a JSON object"},
    };
    for (const Case& c : cases) {
        // Parsed anew for each case, so that one case's damage does not carry over into the next.
        json table = json::parse(InitialText(c.key));
        c.change(table);
        const auto error = Validate(c.key, table);
        // Must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(error.has_value()) << c.message;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. A case may thus leave off the end of a message, as the one ending in "is above"
        // does.
        EXPECT_EQ(error->rfind(c.message, 0), 0u) << "got: " << *error;
    }
}

}  // namespace
}  // namespace pt::common::remote_config
