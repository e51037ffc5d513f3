#pragma once
// The keeper of the leaderboards: one weekly table per mini-game (the 50 best of
// "Scores/<game>" since the period start in "/ServerTime") and the all-time table of the platform
// games service (the sum of a player's three best scores). Loaded once at start-up under a time
// limit; the player's new bests go into the tables and are written back when the app quits.
// The tables are the current App's. Main thread only, except the loads' own work.

#include "game/scores/user_score_data.h"
#include "game/shared/types.h"

#include "engine/core/task.h"
#include "platform/cloud/cloud_client.h"
#include "platform/games/games_service.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class ScoreManager {
public:
    ScoreManager() = delete;

    static constexpr int MaxRank = 50;
    using ScoreTable = std::map<std::string, UserScoreData>;  // by user id

    // True once the tables are loaded; false on time-out, a failed load or a stopped token.
    static engine::Task<bool> Initialise(platform::cloud::DatabaseReference databaseReference, int timeoutMilliSec,
                                         std::stop_token token);

    // Best first, at most `limit` rows.
    static std::vector<UserScoreData> GetMiniGameLeaderboard(EMiniGame game, int limit);
    static std::vector<UserScoreData> GetAlltimeLeaderboard(int limit);
    // The player's own row, none when the table has none.
    static std::optional<UserScoreData> GetCurrentUserScore(EMiniGame game);

    static void SetNewHighScore(EMiniGame game, int score);
    // Reports the all-time total to the platform service.
    static void SetBestScore(int score);
    // Writes the player's changed entries; nobody waits for them here (the app waits at quit).
    static void SendChangedData();

    static bool IsInitialized();
    static std::int64_t ServerTimeStamp();

    // 0 when equal or the same row; negative when `a` ranks first.
    static int LeaderboardComparer(const UserScoreData* a, const UserScoreData* b);
    // Weekly entries from the database's children, those before `serverTime` left out; malformed
    // ones are skipped.
    static ScoreTable ToUserScoreDataDict(const std::vector<platform::cloud::TreeChild>& children, std::int64_t serverTime,
                                          const std::string& userId, const std::string& userName);

    // The all-time board from the platform's scores and profiles, matched by player id (the
    // service may return fewer profiles, or in another order); a score without a profile keeps its
    // id as its name.
    static ScoreTable ToUserScoreDataDict(const std::vector<platform::games::LeaderboardScore>& scores,
                                          const std::vector<platform::games::PlayerProfile>& profiles);

    // Installs this manager as the player-data facades' score reporting.
    static void LinkPlayerData();

private:
    static void RecalculateRank(EMiniGame game);
    static std::optional<UserScoreData> GetUserScore(const std::string& userId, EMiniGame game);
    static engine::Task<bool> LoadData(int timeoutMilliSec, std::stop_token token);
};
