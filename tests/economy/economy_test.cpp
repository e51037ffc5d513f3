#include "tools/economy/economy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using economy::Tables;

TEST(EconomyTables, GivenTablesReplaceOnlyTheirKeysAndBadOnesAreRefused) {
    const Tables builtIn = economy::BuiltInTables();
    // The server's form: JSON texts under "values".
    const Tables served = economy::TablesFrom(
        R"({"values":{"DefaultConfig":"{\"SecondsOfReduceTheHatchTimeByAds\":60,\"SoftSlotPrice\":5}"},"updatedMs":1})",
        "server");
    EXPECT_EQ(served.at("DefaultConfig").at("SoftSlotPrice"), 5);
    EXPECT_EQ(served.at("EggPriceConfig"), builtIn.at("EggPriceConfig"));
    EXPECT_EQ(economy::GameTablesText(served), economy::GameTablesText(builtIn));

    struct Case {
        const char* text;
        const char* why;  // in the message
    };
    for (const Case& c : {Case{R"({"NoSuchTable":{}})", "not a tuning table key"},
                          Case{R"({"EggPriceConfig":{"Values":"cheap"}})", "EggPriceConfig"},
                          Case{R"([1,2])", "not a JSON object"}, Case{R"({"DefaultConfig":"{oops"})", "not JSON"}}) {
        try {
            (void)economy::TablesFrom(c.text, "file.json");
            ADD_FAILURE() << c.text << " was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

TEST(EconomyResults, ReadsTheBotLineAndSkipsFailures) {
    const auto run = economy::ParseResult(
        "run", "log\nautoplay run: score=45 coins=+90 seconds=27.5 taps=14 revive=yes x2=yes skill=0.50\nmore\n");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->score, 45);
    EXPECT_EQ(run->coins, 90);
    EXPECT_DOUBLE_EQ(run->seconds, 27.5);
    EXPECT_FALSE(economy::ParseResult("run", "autoplay run: failed: no progress\n"));
    EXPECT_FALSE(economy::ParseResult("run", "autoplay stackjump: score=1 coins=+10 seconds=3\n"));
    EXPECT_FALSE(economy::ParseResult("run", "autoplay run: score=1 coins=+10\n"));  // no round length

    std::vector<economy::GameResult> results;
    for (long score : {10, 20, 30, 40, 50}) results.push_back({.ok = true, .score = score, .coins = score, .seconds = 30});
    results.push_back({.ok = false});
    const economy::Summary s = economy::Summarise(results);
    EXPECT_EQ(s.games, 5);
    EXPECT_EQ(s.failed, 1);
    EXPECT_DOUBLE_EQ(s.scoreMedian, 30);
    EXPECT_DOUBLE_EQ(s.scoreP10, 14);
    EXPECT_DOUBLE_EQ(s.coinsPerMinute, 150.0 / 2.5);  // 150 coins in 150 s
}

// Two prices, listed out of order; every egg hatches in an hour.
Tables SmallTables() {
    Tables t = economy::BuiltInTables();
    t["EggPriceConfig"] =
        nlohmann::ordered_json::parse(R"({"Values":[{"EggNumber":2,"Price":200},{"EggNumber":1,"Price":100}]})");
    t["EggUnlockConfig"] = nlohmann::ordered_json::parse(
        R"({"BronzeEggTimeInSeconds":3600,"SilverEggTimeInSeconds":3600,"GoldEggTimeInSeconds":3600})");
    return t;
}

TEST(EconomyProgression, EggsGoToTheCheapestSlotAndPricesStayAtTheLastRow) {
    const auto m = economy::Progression(SmallTables(), economy::Roster{}, 100);
    ASSERT_EQ(m.size(), 3u);
    // A new player owns one character and collects a free egg: the first bought egg is the third.
    EXPECT_EQ(m[0].characters, 3);
    EXPECT_EQ(m[0].coins, 100);
    EXPECT_DOUBLE_EQ(m[0].playMinutes, 1);
    // Half of twelve: four eggs, three at the first price (one per open slot), one at the second.
    EXPECT_EQ(m[1].characters, 6);
    EXPECT_EQ(m[1].coins, 3 * 100 + 200);
    // All twelve: ten eggs, past the table's end at its last price; four in one slot, one hour each.
    EXPECT_EQ(m[2].coins, 3 * 100 + 7 * 200);
    EXPECT_DOUBLE_EQ(m[2].playMinutes, 17);
    EXPECT_DOUBLE_EQ(m[2].hatchHours, 4);

    EXPECT_TRUE(std::isinf(economy::Progression(SmallTables(), economy::Roster{}, 0)[0].playMinutes));
}

}  // namespace
