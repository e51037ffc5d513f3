#pragma once
// One leaderboard row, and the stored record of a weekly database entry.

#include <cstdint>
#include <string>

class IScoreData {
public:
    virtual ~IScoreData() = default;
    virtual std::string UserName() const = 0;
    virtual int ScoreCount() const = 0;
    virtual int Rank() const = 0;  // 1-based; 0 = not ranked
};

class UserScoreData final : public IScoreData {
public:
    UserScoreData() = default;
    UserScoreData(std::string id, std::string name, int scoreCount, int rank)
        : Id(std::move(id)), Name(std::move(name)), Score(scoreCount), RankValue(rank) {}

    std::string UserName() const override { return Name; }
    int ScoreCount() const override { return Score; }
    int Rank() const override { return RankValue; }

    std::string Id;
    std::string Name;
    int Score = 0;               // "ScoreCount" in the database
    std::int64_t TimeStamp = 0;  // the database's clock at the last write; 0 for entries made here
    int RankValue = 0;           // computed, not stored
};
