// Weekly and all-time tables: conversion of what the database and the games service return,
// ranks, and the player's own new bests.

#include "game/scores/score_manager.h"
#include "game/startup/startup_rig.h"

#include <gtest/gtest.h>

namespace {

using platform::cloud::TreeChild;
using platform::games::LeaderboardScore;
using platform::games::PlayerProfile;

// Six children go in and two come out. The period start of 1000 is inclusive, so "a" stamped 1000
// stays while "old" stamped 999 goes. A malformed child is dropped by itself, without costing the
// good entries around it.
TEST(ScoreConversion, DatabaseChildrenKeepThisPeriodsWellFormedEntries) {
    const auto entry = [](const char* id, int score, std::int64_t stamp, const char* name = "Someone") {
        return TreeChild{id, {{"Id", id}, {"ScoreCount", score}, {"Name", name}, {"TimeStamp", stamp}}};
    };
    const std::vector<TreeChild> children = {
        entry("a", 10, 1000),
        entry("old", 99, 999),                                              // before the period
        entry("me", 30, 1500, "Old name"),                                  // the player, under an older name
        {"bad1", {{"Id", "bad1"}, {"ScoreCount", "lots"}, {"TimeStamp", 2000}}},  // wrong type
        {"bad2", {{"ScoreCount", 5}, {"TimeStamp", 2000}}},                  // no owner
        {"bad3", nlohmann::json::array({1, 2})},
    };
    // The last two arguments are the player's id and present name; the stored entry for "me" says
    // "Old name", and the passed name replaces it in the table.
    const ScoreManager::ScoreTable table = ScoreManager::ToUserScoreDataDict(children, 1000, "me", "Current");
    ASSERT_EQ(table.size(), 2U);
    EXPECT_EQ(table.at("a").Score, 10);
    EXPECT_EQ(table.at("me").Name, "Current");
}

// The profiles are in their own order and lack p2, so pairing them by index would name p1 "Cleo".
TEST(ScoreConversion, AllTimeProfilesAreMatchedByPlayerId) {
    const std::vector<LeaderboardScore> scores = {{"p1", 300, 1}, {"p2", 200, 2}, {"p3", 100, 3}};
    const std::vector<PlayerProfile> profiles = {{"p3", "Cleo"}, {"p1", "Ana"}};  // fewer, other order
    const ScoreManager::ScoreTable table = ScoreManager::ToUserScoreDataDict(scores, profiles);
    ASSERT_EQ(table.size(), 3U);
    EXPECT_EQ(table.at("p1").Name, "Ana");
    EXPECT_EQ(table.at("p2").Name, "p2") << "no profile: the id stands in";
    EXPECT_EQ(table.at("p3").Name, "Cleo");
    EXPECT_EQ(table.at("p3").Rank(), 3);
}

TEST(ScoreTables, RanksStopAtFiftyAndNewBestsMustBeHigher) {
    pt::testing::StartupRig rig;
    rig.PutTree("ServerTime", 0);
    for (int i = 0; i < 50; ++i) {
        const std::string id = "player" + std::to_string(i);
        // The scores run 10, 20 and so on up to 490 at i = 48, and i = 49 repeats the 480 of i =
        // 47. Sorted, the table begins 490, 480, 480, 470.
        const int score = i == 49 ? 480 : 10 * (i + 1);  // two players on 480
        rig.PutTree("Scores/Run/" + id, {{"Id", id}, {"ScoreCount", score}, {"Name", id}, {"TimeStamp", 1}});
    }
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    ASSERT_EQ(ScoreManager::GetMiniGameLeaderboard(EMiniGame::Run, 100).size(), 50U);

    // The player has no row yet, so this adds one. With 1000 in front the order is 1000, 490, 480,
    // 480, which puts the tied pair at indexes 2 and 3 and pushes the lowest score, 10, past the
    // last ranked place.
    ScoreManager::SetNewHighScore(EMiniGame::Run, 1000);
    const auto all = ScoreManager::GetMiniGameLeaderboard(EMiniGame::Run, 100);
    ASSERT_EQ(all.size(), 51U);
    EXPECT_EQ(all.front().Id, PlayerSavesResource::UserDataManager::UserId());
    EXPECT_EQ(all.front().Rank(), 1);
    EXPECT_EQ(all.back().Rank(), 0) << "the 51st row is not ranked";
    EXPECT_EQ(ScoreManager::GetMiniGameLeaderboard(EMiniGame::Run, 50).size(), 50U);
    EXPECT_EQ(all[2].Score, 480) << "equal scores both appear";
    EXPECT_EQ(all[3].Score, 480);

    // 1000 is in the list because an equal score must not count as a new best either.
    for (const int lower : {1000, 999, 0, -5}) {
        ScoreManager::SetNewHighScore(EMiniGame::Run, lower);
        EXPECT_EQ(ScoreManager::GetCurrentUserScore(EMiniGame::Run)->Score, 1000) << lower;
    }
    ScoreManager::SetNewHighScore(EMiniGame::Run, 1001);
    EXPECT_EQ(ScoreManager::GetCurrentUserScore(EMiniGame::Run)->Score, 1001);
}

// A negative result puts the first argument ahead. A null argument gives 0, the same answer as a
// tie, instead of being dereferenced.
TEST(ScoreComparer, HigherFirstEqualAndMissingTie) {
    const UserScoreData high("a", "A", 20, 0), low("b", "B", 10, 0), same("c", "C", 20, 0);
    EXPECT_LT(ScoreManager::LeaderboardComparer(&high, &low), 0);
    EXPECT_GT(ScoreManager::LeaderboardComparer(&low, &high), 0);
    EXPECT_EQ(ScoreManager::LeaderboardComparer(&high, &same), 0);
    EXPECT_EQ(ScoreManager::LeaderboardComparer(&high, nullptr), 0);
    EXPECT_EQ(ScoreManager::LeaderboardComparer(&high, &high), 0);
}

}  // namespace
