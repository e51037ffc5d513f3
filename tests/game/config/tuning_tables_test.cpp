/*
 * Checks the tuning tables by themselves, without an app, a service or files: which row answers a
 * score, how prices and hatch times are looked up, and how tables turn into JSON and back. The
 * tests take a built-in or small hand-made table, sometimes with its rows reversed, and compare
 * the answers at the borders between rows. The last ones feed in broken JSON, which must be
 * refused with an error that names the key.
 */
#include "game/config/default_config.h"
#include "game/config/egg_configs.h"
#include "game/config/embed_configs.h"
#include "game/config/game_configs.h"
#include "game/shared/json_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ConfigData;
using namespace ConfigData::Remote;
using json_fields::Json;
using json_fields::JsonFieldError;

TEST(RunGameConfigTest, EmbeddedRowsCoverScoreRanges) {
    struct Case { int score; float expectedKey; };
    // IncrementDistance is the highest score a row covers, with the border included: 30 still gets
    // row 30 and 31 gets row 60. Scores below zero fall to the first row and scores above 180 to
    // the last.
    const Case cases[] = {{-5, 30}, {0, 30}, {30, 30}, {31, 60}, {60, 60}, {61, 90}, {151, 180}, {180, 180}, {100000, 180}};
    Games::RunGameConfig config = EmbedConfigs::RunGameConfig();
    for (const Case& c : cases) {
        EXPECT_EQ(config.GetIncrementConfig(c.score).IncrementDistance, c.expectedKey) << "score " << c.score;
    }
    EXPECT_FLOAT_EQ(config.GetIncrementConfig(31).ItemChance, 0.05f);
}

TEST(StackGameConfigTest, EmbeddedRowsSkipTheDuplicateKey) {
    Games::StackGameConfig config = EmbedConfigs::StackGameConfig();
    EXPECT_EQ(config.GetIncrementConfig(60).StackSpeedMultiplierMin, 1.3f);  // third row
    // Block 60 gets the third row and 61 already the fifth, so the row between them is never
    // chosen.
    const Games::StackGameEntity fifth = config.GetIncrementConfig(61);
    EXPECT_EQ(fifth.StackSpawnCooldownInMillisecondsMin, 600);
    EXPECT_EQ(fifth.StackSpawnCooldownInMillisecondsMax, 700);
    // The row that is passed over would show by its minimum of 700, so the sweep from below zero
    // to well past 1000 looks for that number.
    for (int block = -1; block <= 2000; ++block) {
        EXPECT_NE(config.GetIncrementConfig(block).StackSpawnCooldownInMillisecondsMin, 700) << "block " << block;
    }
    EXPECT_EQ(config.GetIncrementConfig(101).IncrementDistance, 1000);
}

TEST(GameConfigTest, DescendingRemoteTableMatchesSortedOne) {
    Games::FutureTwistGameConfig sorted = EmbedConfigs::FutureTwistGameConfig();
    Games::FutureTwistGameConfig reversed = EmbedConfigs::FutureTwistGameConfig();
    std::reverse(reversed.Values.begin(), reversed.Values.end());
    // The trip through JSON rebuilds the table with its rows still in descending order, as a
    // remote value could hold them.
    reversed = Json(reversed).get<Games::FutureTwistGameConfig>();  // as it would arrive
    // Most points sit on a border or one past it, where a wrong row order would show first.
    for (int point : {0, 1, 50, 51, 149, 150, 300, 301, 5000}) {
        EXPECT_EQ(sorted.GetIncrementConfig(point), reversed.GetIncrementConfig(point)) << "point " << point;
    }
    EXPECT_TRUE(reversed._isSorted);
    // The rows themselves have been put in order, not just the answers, so code that walks Values
    // also finds them ascending.
    EXPECT_EQ(reversed.Values.front().ZoneLength, 50);
}

TEST(GameConfigTest, SingleRowAnswersEveryPointAndEmptyTableThrows) {
    Games::RunGameConfig config;
    config.Values = {{.SpeedMultiplier = 2, .IncrementDistance = 10}};
    for (int point : {-1, 0, 10, 11, 99999}) {
        EXPECT_EQ(config.GetIncrementConfig(point).SpeedMultiplier, 2) << point;
    }
    Games::StackGameConfig empty;
    // Clamping needs at least one row, so an empty table throws instead of giving a made-up one.
    EXPECT_THROW(empty.GetIncrementConfig(1), std::out_of_range);
}

TEST(EggPriceConfigTest, PriceIsByPositionClamped) {
    EggPriceConfig config = EmbedConfigs::EggPriceConfig();
    // Without ordering by EggNumber the reversed table would answer 10000 for 0 eggs bought. The
    // position is then clamped at both ends: -3 gives the first price and 50 the last.
    std::reverse(config.Values.begin(), config.Values.end());
    const std::pair<int, int> cases[] = {{0, 500}, {1, 600}, {12, 10000}, {50, 10000}, {-3, 500}};
    for (auto [bought, price] : cases) {
        EXPECT_EQ(config.GetPrice(bought), price) << bought;
    }
}

TEST(EggUnlockConfigTest, HatchTimesAndRarityErrors) {
    // A default-made record already holds the built-in times of 8, 16 and 24 hours, in seconds.
    const EggUnlockConfig config;
    EXPECT_EQ(config.Get(EEggRarity::Bronze), 28800);
    EXPECT_EQ(config.Get(EEggRarity::Silver), 57600);
    EXPECT_EQ(config.Get(EEggRarity::Gold), 86400);
    EXPECT_THROW(config.Get(EEggRarity::None), std::out_of_range);

    // The two enums share their numbers from 0 to 3, so a conversion keeps the value in both
    // directions; a new rarity has to be added to both.
    for (int v = 0; v <= 3; ++v) {
        EXPECT_EQ(static_cast<int>(ConfigExt::ToCharacterRarity(static_cast<EEggRarity>(v))), v);
        EXPECT_EQ(static_cast<int>(ConfigExt::ToEggRarity(static_cast<ECharacterRarity>(v))), v);
    }
    try {
        ConfigExt::ToCharacterRarity(static_cast<EEggRarity>(4));
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("eggRarity"), std::string::npos);
    }
    EXPECT_THROW(ConfigExt::ToEggRarity(static_cast<ECharacterRarity>(7)), std::out_of_range);
}

TEST(TuningJsonTest, RoundTripKeepsValuesAndKeyOrder) {
    const Games::StackGameConfig config = EmbedConfigs::StackGameConfig();
    const Json j = config;
    EXPECT_EQ(j.begin().key(), "BaseJumpDuration");
    // Sorted by name, a key starting with StackSpawn would come before StackSpeed, so this
    // beginning shows that the keys keep their written order.
    EXPECT_EQ(j["Values"][0].dump().substr(0, 33), R"({"StackSpeedMultiplierMin":1.1,"S)");
    EXPECT_EQ(j.get<Games::StackGameConfig>().Values, config.Values);
    EXPECT_EQ(Json(DefaultConfig{}).dump(), R"({"SecondsOfReduceTheHatchTimeByAds":3600,"SoftSlotPrice":1000})");
}

// A broken table is refused whole with the key named, never read as zeros.
TEST(TuningJsonTest, BrokenTablesAreRefusedNamingTheKey) {
    struct Case { const char* json; const char* key; };
    // The cases are, in order, a missing key, a wrong type, an empty list, an object in place of a
    // list, an incomplete row and a row that is not an object, which is named by its index.
    const Case cases[] = {
        {R"({"BaseSpeed":5,"Values":[]})", "BaseAcceleration"},
        {R"({"BaseSpeed":"fast","BaseAcceleration":3,"Values":[]})", "BaseSpeed"},
        {R"({"BaseSpeed":5,"BaseAcceleration":3,"Values":[]})", "Values"},
        {R"({"BaseSpeed":5,"BaseAcceleration":3,"Values":{}})", "Values"},
        {R"({"BaseSpeed":5,"BaseAcceleration":3,"Values":[{"SpeedMultiplier":1}]})", "AccelerationMultiplier"},
        {R"({"BaseSpeed":5,"BaseAcceleration":3,"Values":[7]})", "Values[0]"},
    };
    // Only JsonFieldError is caught, so an error of another type fails the test. ADD_FAILURE lets
    // the remaining cases run.
    for (const Case& c : cases) {
        try {
            json_fields::Parse(c.json, "test").get<Games::RunGameConfig>();
            ADD_FAILURE() << c.json;
        } catch (const JsonFieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
    // A fraction in a field of whole seconds is refused, not cut down to 1.
    EXPECT_THROW(json_fields::Parse(R"({"BronzeEggTimeInSeconds":1.5,"SilverEggTimeInSeconds":1,"GoldEggTimeInSeconds":1})", "t")
                     .get<EggUnlockConfig>(), JsonFieldError);
    // 3,000,000,000 is above 2,147,483,647, the largest 32-bit int, and must be refused instead of
    // wrapping to a negative time.
    EXPECT_THROW(json_fields::Parse(R"({"SecondsOfReduceTheHatchTimeByAds":3000000000,"SoftSlotPrice":1})", "t")
                     .get<DefaultConfig>(), JsonFieldError);
    // Text that is not JSON at all raises the same error type, so a caller needs only one catch.
    EXPECT_THROW(json_fields::Parse("{not json", "t"), JsonFieldError);
}
