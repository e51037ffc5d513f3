/*
 * Fixes the stored form of the save records: the one-line text of an egg slot and the JSON of the
 * progression and currency records. Values are converted both ways and compared with literal text,
 * so a changed key, order or enum number fails here before it makes existing saves unreadable.
 * Other tests feed in malformed input and expect an exception instead of a guessed value.
 */
#include "game/saves/save_records.h"
#include "game/shared/json_fields.h"

#include <gtest/gtest.h>

using namespace PlayerSavesResource;
using json_fields::Json;
using json_fields::JsonFieldError;

TEST(EggOpeningDataTest, TextFormRoundTrips) {
    // The parts are rarity, start in ticks, duration in seconds and skipped seconds: here Gold, 24
    // hours, with one hour skipped. The start needs 64 bits.
    const std::string text = "3 638712345678901234 86400 3600";
    const EggOpeningData data = EggOpeningData::ToData(text);
    EXPECT_EQ(data, EggOpeningData(EEggRarity::Gold, 638712345678901234, 86400, 3600));
    EXPECT_EQ(data.ToString(), text);
    EXPECT_EQ(EggOpeningData(EEggRarity::Bronze, 0, 1, 0).ToString(), "1 0 1 0");
}

TEST(EggOpeningDataTest, MalformedTextIsAParseError) {
    // In turn: no parts, three parts, a part that is no number, a rarity too large, an empty part
    // from the double space, a negative rarity, and a duration beyond 32 bits.
    for (const char* bad : {"", "1 0 1", "1 0 1 x", "256 0 1 0", "1  0 1 0", "-1 0 1 0", "1 0 99999999999 0"}) {
        EXPECT_ANY_THROW(EggOpeningData::ToData(bad)) << '"' << bad << '"';
    }
    // The type matters to callers: an empty slot text has too few parts and surfaces as
    // out_of_range from the save as well.
    EXPECT_THROW(EggOpeningData::ToData("1 0 1"), std::out_of_range);
    EXPECT_THROW(EggOpeningData::ToData("1 0 1 x"), std::invalid_argument);
}

TEST(SaveRecordsTest, NewProgressionRoundTripsWithStatesAsNumbers) {
    const Json j = UserProgression{};
    // The stored key is BuyedInSlotEggsCount although the member is spelled Bought; saves are read
    // by the stored spelling. Key order is part of the comparison too.
    EXPECT_EQ(j.dump(),
              R"({"SelectedGame":1,"SelectedCharacter":1,"OpenedCharactersId":[1],"BuyedInSlotEggsCount":[0,0,0,0],)"
              R"("EggOpeningData":["1 0 1 0","","",""],"EggStates":[3,4,1,1]})");
    const auto back = j.get<UserProgression>();
    EXPECT_EQ(back.SelectedGame, EMiniGame::StackJump);
    EXPECT_EQ(back.EggStates, UserProgression{}.EggStates);
    EXPECT_EQ(back.EggOpeningData, UserProgression{}.EggOpeningData);
}

TEST(SaveRecordsTest, UnsetListsAreNullAndMissingScalarsTakeDefaults) {
    UserProgression p;
    p.BoughtInSlotEggsCount.reset();
    EXPECT_TRUE(Json(p)["BuyedInSlotEggsCount"].is_null());
    // A list that is null and a list that is absent both end up unset, while an absent number or
    // enum falls back to the new player's value.
    const auto back = Json::parse(R"({"SelectedCharacter":4,"EggStates":null})").get<UserProgression>();
    EXPECT_EQ(back.SelectedCharacter, 4);
    EXPECT_EQ(back.SelectedGame, EMiniGame::StackJump);
    EXPECT_FALSE(back.EggStates.has_value());
    EXPECT_FALSE(back.OpenedCharactersId.has_value());

    const auto old = Json::parse(R"({"Id":"u1","CurrencyCount":5,"HighScoresText":"x"})").get<UserSaveData>();
    EXPECT_EQ(old.Id, "u1");
    EXPECT_EQ(old.HighScoresText, "x");
}

TEST(SaveRecordsTest, WrongTypesAndOutOfRangeEnumsAreRefused) {
    // The less obvious ones: egg state 5 lies just past LockedSlotSoft, which is 4, and 4294967296
    // is 2 to the power of 32, which would wrap to character 0 if it were cut to 32 bits.
    const char* cases[] = {
        R"({"SelectedGame":9})",
        R"({"SelectedGame":"Run"})",
        R"({"EggStates":[3,5]})",
        R"({"OpenedCharactersId":[1,"2"]})",
        R"({"EggOpeningData":[1]})",
        R"({"SelectedCharacter":4294967296})",
        R"([1,2])",
    };
    for (const char* c : cases) {
        EXPECT_THROW(Json::parse(c).get<UserProgression>(), JsonFieldError) << c;
    }
    EXPECT_THROW(Json::parse(R"({"Version":"1"})").get<CurrencyData>(), JsonFieldError);
}

TEST(SaveRecordsTest, ComparisonAndScores) {
    const CurrencyData fresh;
    // The comparison is strict, so of two records with equal stamps neither is the later one.
    EXPECT_FALSE(fresh > fresh);
    CurrencyData newer;
    newer.Version = 1;
    EXPECT_TRUE(newer > fresh);

    BackupScore score;
    score.RunGameScore = 5;
    score.StackGameScore = 6;
    score.FutureTwistGameScore = 7;
    // None is a valid question with the answer 0, whereas a number past the last game throws. The
    // three scores differ so that a mix-up between games would show.
    EXPECT_EQ(score.GetScore(EMiniGame::None), 0);
    EXPECT_EQ(score.GetScore(EMiniGame::Run), 5);
    EXPECT_EQ(score.GetScore(EMiniGame::StackJump), 6);
    EXPECT_EQ(score.GetScore(EMiniGame::FutureTwist), 7);
    EXPECT_THROW(score.GetScore(static_cast<EMiniGame>(4)), std::out_of_range);
}
