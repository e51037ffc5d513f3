/*
 * Holds the leaderboards for one run of the app: a weekly table per mini-game read from the cloud
 * database, and an all-time table from the platform's games service, stored under EMiniGame::None.
 * Initialise must come first, since it creates the tables and loads them; a failed load returns
 * false and can be tried again. New scores go into the tables and into a list of changed rows,
 * which SendChangedData writes to a local file and then to the database. Ranks of the weekly
 * tables are worked out when they are read.
 */
#include "game/scores/score_manager.h"

#include "common/wire.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"
#include "game/saves/player_data.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/startup/cloud_services.h"
#include "game/startup/credential_manager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

using platform::cloud::RunRequest;
using platform::cloud::TreeChild;
using PlayerSavesResource::UserDataManager;

namespace {

// The games with a weekly table in the database. None is left out because its board comes from the
// games service.
constexpr std::array<EMiniGame, 3> kLoadOrder = {EMiniGame::StackJump, EMiniGame::Run, EMiniGame::FutureTwist};

// What the platform service gave for the all-time board.
struct AllTimeResult {
    std::vector<platform::games::LeaderboardScore> scores;
    std::vector<platform::games::PlayerProfile> profiles;
    // Kept apart from the list because the player may rank below the scores that were loaded.
    std::optional<platform::games::LeaderboardScore> own;
};

// Shared by the functions below through S(). The tables answer reads, while the changed rows
// record what has to be sent.
struct State {
    std::optional<platform::cloud::DatabaseReference> databaseReference;
    std::map<EMiniGame, ScoreManager::ScoreTable> scoreDict;
    // At most one row per game, so a better score replaces the earlier one. Sending does not empty
    // it: each SendChangedData writes the whole set again.
    std::map<EMiniGame, UserScoreData> playerChangedScore;
    std::optional<AllTimeResult> allTimeLeaderboard;  // the handle: made on the first all-time load that succeeds
    // Kept between attempts: a load that neither failed nor was canceled is reused.
    std::map<EMiniGame, engine::Task<std::vector<TreeChild>>> dictTasks;
    // Start of the current weekly period: rows stamped earlier are dropped. Zero means no period
    // has been set.
    std::int64_t serverTimeStamp = 0;
    bool isInitialized = false;
};

// One per App: a new App starts with no boards loaded.
State& S() { return engine::App::Current().Local<State>(); }

const std::shared_ptr<ICredential>& Credential() { return CredentialManager::UserCredentialProvider(); }
// The provider can be null, which counts as not logged in. Code that uses Credential() directly
// relies on this check having passed.
bool IsLoggedIn() { return Credential() && Credential()->IsLoggedIn(); }

// An exception_ptr can only be read by rethrowing it. A null one gives an empty text, so callers
// may log it without checking.
std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Only a success is cached. If the request throws, the exception leaves through the co_await with
// the cache still empty, so the next attempt asks the service again. Must be called while logged
// in, because the credential is used unchecked.
engine::Task<std::optional<AllTimeResult>> LoadAllTime(std::stop_token token) {
    if (S().allTimeLeaderboard) {
        co_return S().allTimeLeaderboard;
    }
    const auto games = CloudServices::Games();
    const std::string id = Credential()->LeaderboardId();
    const int count = 30;
    // The request captures copies of what it needs, so it does not read the shared state while it
    // runs.
    const engine::Task<AllTimeResult> load = RunRequest([games, id, count, token] {
        AllTimeResult r;
        r.scores = games->LoadScores(id, count, token);
        std::vector<std::string> ids;
        for (const auto& s : r.scores) ids.push_back(s.userId);
        // With no scores there are no users to look up, so the second request is left out.
        if (!ids.empty()) r.profiles = games->LoadUsers(ids, token);
        r.own = games->LoadPlayerScore(id, token);
        return r;
    });
    AllTimeResult result = co_await load;
    engine::log::Info("[Login][Leaderboard] LoadScores status : {}", true);
    engine::log::Info("[Leaderboard] Scores length: {}", result.scores.size());
    S().allTimeLeaderboard = std::move(result);
    co_return S().allTimeLeaderboard;
}

// The result has three meanings: a positive number or zero is a valid period start, with zero also
// standing for a missing value, and -1 means the read failed or gave something other than an
// integer. Errors become -1 instead of a faulted task, so LoadData has to test the sign.
engine::Task<std::int64_t> GetServerTime(const platform::cloud::DatabaseReference& root, std::stop_token token) {
    return RunRequest([root, token]() -> std::int64_t {
        try {
            const nlohmann::json value = root.Client().ReadOnce("ServerTime", token);
            if (value.is_null()) return 0;  // no period yet: every entry counts
            return value.is_number_integer() ? value.get<std::int64_t>() : -1;
        } catch (const std::exception&) {
            return -1;
        }
    });
}

// A user id that is one key of a tree path; anything else is never put into one.
bool IsPlainKey(const std::string& id) {
    // The unsigned char parameter matters, as isalnum is undefined for negative values. "ab_1-C"
    // passes, while an empty id or "a/b" does not: the slash would address a different branch of
    // the tree.
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// The player's own weekly entries: the 50 best of a game leave out a player below them, whose row
// would then show nothing although the database holds their score. A read that fails gives none.
engine::Task<std::vector<std::pair<EMiniGame, TreeChild>>> LoadOwnEntries(const platform::cloud::DatabaseReference& root,
                                                                          std::string userId, std::stop_token token) {
    return RunRequest([root, userId = std::move(userId), token] {
        std::vector<std::pair<EMiniGame, TreeChild>> out;
        if (!IsPlainKey(userId)) return out;
        for (const EMiniGame game : kLoadOrder) {
            // Each game has its own try block, so one failed read costs that game's entry and the
            // others still arrive.
            try {
                nlohmann::json value = root.Client().ReadOnce("Scores/" + std::string(ToString(game)) + "/" + userId, token);
                if (!value.is_null()) out.emplace_back(game, TreeChild{userId, std::move(value)});
            } catch (const std::exception& e) {
                engine::log::Warning("[Leaderboard] Own {} entry not read: {}", ToString(game), e.what());
            }
        }
        return out;
    });
}

// An entry just created by the map's operator[] is not valid yet and so counts as unusable.
// Running and succeeded tasks are both usable, which lets a retry after a timeout join a query
// that is still on its way.
bool Usable(const engine::Task<std::vector<TreeChild>>& task) {
    return task.Valid() && task.Status() != engine::TaskStatus::Faulted && task.Status() != engine::TaskStatus::Canceled;
}

// The parameters are taken by value because the caller does not wait: the coroutine must own what
// it uses after its first suspension. For the same reason a failure is caught and logged here, as
// nobody would see the exception.
engine::Task<void> ReportBest(std::shared_ptr<platform::games::GamesService> games, std::string id, int score) {
    bool ok = false;
    try {
        const engine::Task<bool> report = RunRequest([games, id, score] { return games->ReportScore(id, score); });
        ok = co_await report;
    } catch (const std::exception&) {
        ok = false;
    }
    engine::log::Info("[Leaderboard] Best Score {} Reported with Success: {}", score, ok);
}

// The entries last handed to the cloud, kept until a later start has seen them on the server:
// writes still in flight when the app quit are sent again then.
std::filesystem::path PendingFile() { return engine::Paths::DataDir() / "PendingScores.json"; }

// Replaces the whole file with the current set of changed rows. A failed write is only logged, so
// the upload that follows still goes ahead.
void KeepPending(const std::map<EMiniGame, UserScoreData>& changed) {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [game, row] : changed) {
        // TakePending does not read the name back; a resent row gets the current user name from
        // SetNewHighScore.
        entries.push_back({{"Game", ToString(game)}, {"Id", row.Id}, {"Name", row.Name}, {"ScoreCount", row.Score}});
    }
    try {
        engine::WriteFileAtomic(PendingFile(), entries.dump());
    } catch (const std::exception& e) {
        engine::log::Warning("[Leaderboard] Pending scores not kept: {}", e.what());
    }
}

// Entries of this user that the weekly tables lack; the file is then gone.
std::vector<std::pair<EMiniGame, int>> TakePending(const std::string& userId) {
    std::vector<std::pair<EMiniGame, int>> out;
    std::ifstream in(PendingFile());
    // With exceptions turned off, a missing or damaged file gives a discarded value. That is not
    // an array, so the loop below sees no entries.
    const nlohmann::json entries = nlohmann::json::parse(in, nullptr, false);
    for (const nlohmann::json& e : entries.is_array() ? entries : nlohmann::json::array()) {
        if (!e.is_object() || e.value("Id", "") != userId || !e.contains("ScoreCount") || !e["ScoreCount"].is_number_integer())
            continue;
        // The stored name is matched against the known games, so an entry for an unknown game is
        // dropped.
        for (const EMiniGame game : kLoadOrder) {
            if (e.value("Game", "") == ToString(game)) out.emplace_back(game, e["ScoreCount"].get<int>());
        }
    }
    std::error_code ignored;
    // The error_code overload keeps a missing file from throwing. Rows that still beat the server
    // are not lost by this: they return to the changed list, and SendChangedData writes a new
    // file.
    std::filesystem::remove(PendingFile(), ignored);
    return out;
}

// Adapter that lets the save data report scores through an interface; each call goes straight to
// the static functions of ScoreManager.
class ScoreReporting final : public PlayerSavesResource::IScoreReporting {
public:
    void SetNewHighScore(EMiniGame game, int score) override { ScoreManager::SetNewHighScore(game, score); }
    void SetBestScore(int score) override { ScoreManager::SetBestScore(score); }
};

}  // namespace

// Stores the database reference and creates the tables before loading, because LoadData
// dereferences the former and SetNewHighScore ignores games without a table. Once a load has
// succeeded, further calls return true without loading.
engine::Task<bool> ScoreManager::Initialise(platform::cloud::DatabaseReference databaseReference, int timeoutMilliSec,
                                            std::stop_token token) {
    if (token.stop_requested()) return engine::FromResult(false);
    if (S().isInitialized) return engine::FromResult(true);
    S().databaseReference = databaseReference;
    for (const EMiniGame game : {EMiniGame::None, EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist}) {
        // Also empties tables left from an earlier failed attempt. The changed rows are not
        // touched.
        S().scoreDict[game] = {};
    }
    return LoadData(timeoutMilliSec, token);
}

// Starts all the reads side by side, waits for them or for the time limit, and only then fills the
// tables. Every early exit with false leaves isInitialized unset, so a partial answer is not taken
// for a finished load.
engine::Task<bool> ScoreManager::LoadData(int timeoutMilliSec, std::stop_token token) {
    if (S().isInitialized) co_return true;
    if (token.stop_requested()) co_return false;
    const platform::cloud::DatabaseReference root = S().databaseReference->Root();
    const engine::Task<std::int64_t> serverTime = GetServerTime(root, token);
    for (const EMiniGame game : kLoadOrder) {
        if (Usable(S().dictTasks[game])) continue;
        engine::log::Info("[Login][Leaderboard][{}] EXPENSIVE TASK STARTED!", ToString(game));
        // Asks for the entries with the highest ScoreCount, at most MaxRank of them. The task is
        // stored before it is awaited so that a later attempt can find it.
        S().dictTasks[game] = root.Child("Scores").Child(ToString(game)).QueryLastAsync("ScoreCount", MaxRank, token);
    }
    const engine::Task<std::vector<std::pair<EMiniGame, TreeChild>>> ownEntries =
        LoadOwnEntries(root, UserDataManager::UserId(), token);
    std::stop_source allTimeStop;
    // Without a login there is no service to ask, so a finished empty result stands in. The
    // all-time board is then empty and the load can still succeed.
    const engine::Task<std::optional<AllTimeResult>> allTime =
        IsLoggedIn() ? LoadAllTime(allTimeStop.get_token()) : engine::FromResult(std::optional<AllTimeResult>(AllTimeResult{}));
    const auto& tasks = S().dictTasks;
    const engine::Task<void> all = engine::WhenAll(tasks.at(EMiniGame::StackJump), tasks.at(EMiniGame::Run),
                                                   tasks.at(EMiniGame::FutureTwist), allTime, serverTime, ownEntries);
    const engine::Task<void> limit = engine::Delay(timeoutMilliSec, token);
    // The index tells who won: 0 for the loads, 1 for the limit. The delay also watches the token,
    // so a cancellation can end the race early, which is why the token is tested again below.
    const engine::Task<std::size_t> race = engine::WhenAny(all, limit);
    const std::size_t first = co_await race;
    if (first != 0) {
        // Only the all-time request is stopped here. The weekly queries keep running under the
        // caller's token for the next attempt to reuse.
        allTimeStop.request_stop();
        if (token.stop_requested()) {
            engine::log::Error("[Login][Leaderboard] IsCanceled");
        } else {
            engine::log::Error("[Login][Leaderboard] Timeout!");
        }
        co_return false;
    }
    // Tested before the combined task so that a failure of the games service gets its own log
    // line. Past this block and the next two, the Result() calls have values to return.
    if (allTime.Status() != engine::TaskStatus::Succeeded || !allTime.Result()) {
        engine::log::Error("[Login][Leaderboard] All-time IsFaulted {}", ErrorText(allTime.Error()));
        co_return false;
    }
    if (all.Status() == engine::TaskStatus::Canceled) {
        engine::log::Error("[Login][Leaderboard] IsCanceled {}", ErrorText(all.Error()));
        co_return false;
    }
    if (all.Status() == engine::TaskStatus::Faulted) {
        engine::log::Error("[Login][Leaderboard] IsFaulted {}", ErrorText(all.Error()));
        co_return false;
    }
    S().serverTimeStamp = serverTime.Result();
    if (S().serverTimeStamp < 0) {
        engine::log::Error("[Login][Leaderboard] Server time can't be less than zero!");
        co_return false;
    }
    const std::string userId = UserDataManager::UserId();
    const std::string userName = UserDataManager::UserName();
    for (const EMiniGame game : kLoadOrder) {
        S().scoreDict[game] = ToUserScoreDataDict(tasks.at(game).Result(), S().serverTimeStamp, userId, userName);
    }
    for (const auto& [game, child] : ownEntries.Result()) {
        // Runs the entry through the same filter as the others, so an old or malformed one gives
        // no row. try_emplace adds the player only when the top list lacks them and leaves an
        // existing row alone.
        ScoreTable own = ToUserScoreDataDict({child}, S().serverTimeStamp, userId, userName);
        if (const auto row = own.find(userId); row != own.end()) S().scoreDict[game].try_emplace(userId, row->second);
    }
    S().scoreDict[EMiniGame::None] = ToUserScoreDataDict(allTime.Result()->scores, allTime.Result()->profiles);
    engine::log::Info("[Leaderboard] Final dictionary length{}", S().scoreDict[EMiniGame::None].size());
    engine::log::Info("[Login][Leaderboard][StackJump] Count {}", S().scoreDict[EMiniGame::StackJump].size());
    engine::log::Info("[Login][Leaderboard][Run]       Count {}", S().scoreDict[EMiniGame::Run].size());
    engine::log::Info("[Login][Leaderboard][FutureTwist]   Count {}", S().scoreDict[EMiniGame::FutureTwist].size());
    engine::log::Info("[Login][Leaderboard][All-time]  Count {}", S().scoreDict[EMiniGame::None].size());
    // Local bests are merged after the server rows are in place, because SetNewHighScore compares
    // against them and the assignments above would overwrite anything set earlier. Guests are left
    // out of this merge.
    if (Credential() && Credential()->ProviderType() != LoginProvider::Guest) {
        for (const EMiniGame game : {EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist}) {
            SetNewHighScore(game, PlayerSavesResource::PlayerData::GetHighScore(game, S().serverTimeStamp));
        }
    }
    for (const auto& [game, score] : TakePending(userId)) {
        SetNewHighScore(game, score);  // kept only where the server has less
    }
    S().isInitialized = true;
    if (!S().playerChangedScore.empty()) {
        SendChangedData();  // what the last session could not send, and the merged local bests
    }
    co_return true;
}

// Turns raw database entries into rows keyed by the Id inside the entry. If two entries carry the
// same Id, the later one stays.
ScoreManager::ScoreTable ScoreManager::ToUserScoreDataDict(const std::vector<TreeChild>& children, std::int64_t serverTime,
                                                           const std::string& userId, const std::string& userName) {
    ScoreTable table;
    for (const TreeChild& child : children) {
        const nlohmann::json& v = child.value;
        // Other players' entries are outside input: one of the wrong shape is skipped, not trusted.
        if (!v.is_object() || !v.contains("Id") || !v["Id"].is_string() || v["Id"].get<std::string>().empty() ||
            !v.contains("ScoreCount") || !v["ScoreCount"].is_number_integer() || !v.contains("TimeStamp") ||
            !v["TimeStamp"].is_number_integer()) {
            continue;
        }
        UserScoreData row;
        row.Id = v["Id"].get<std::string>();
        row.Name = v.contains("Name") && v["Name"].is_string() ? v["Name"].get<std::string>() : std::string{};
        // Read as 64 bits and clamped before narrowing: -5 becomes 0, and 3000000000 becomes
        // 2147483647 instead of wrapping to a negative score.
        row.Score =
            static_cast<int>(std::clamp<std::int64_t>(v["ScoreCount"].get<std::int64_t>(), 0, std::numeric_limits<int>::max()));
        row.TimeStamp = v["TimeStamp"].get<std::int64_t>();
        if (row.TimeStamp < serverTime) continue;  // from before this weekly period
        // The current local name wins over the one stored with the entry, so a renamed player sees
        // the new name at once.
        if (row.Id == userId) row.Name = userName;
        table.insert_or_assign(row.Id, std::move(row));
    }
    return table;
}

// The service keeps scores and names apart, so they are joined by user id here. A user without a
// profile is shown by id, and the rank is the service's own.
ScoreManager::ScoreTable ScoreManager::ToUserScoreDataDict(const std::vector<platform::games::LeaderboardScore>& scores,
                                                           const std::vector<platform::games::PlayerProfile>& profiles) {
    std::map<std::string, std::string> names;
    for (const auto& p : profiles) names.emplace(p.userId, p.userName);
    ScoreTable table;
    for (const auto& s : scores) {
        const auto name = names.find(s.userId);
        const int value = static_cast<int>(std::clamp<long long>(s.value, 0, std::numeric_limits<int>::max()));
        table.insert_or_assign(s.userId, UserScoreData(s.userId, name != names.end() ? name->second : s.userId, value, s.rank));
    }
    return table;
}

// Negative puts a first, so higher scores lead: 900 against 700 gives -1. Null pointers and equal
// scores compare as 0; Sorted passes pointers to real rows only.
int ScoreManager::LeaderboardComparer(const UserScoreData* a, const UserScoreData* b) {
    if (a == b || a == nullptr || b == nullptr || a->Score == b->Score) return 0;
    return a->Score > b->Score ? -1 : 1;
}

namespace {
// Returns pointers into the table, so changes made through them reach the stored rows. They stay
// valid until a row is erased or the table goes. Equal scores keep the map's order, by user id.
std::vector<UserScoreData*> Sorted(ScoreManager::ScoreTable& table) {
    std::vector<UserScoreData*> rows;
    for (auto& [id, row] : table) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserScoreData* a, const UserScoreData* b) { return ScoreManager::LeaderboardComparer(a, b) < 0; });
    return rows;
}
}  // namespace

// The all-time table is skipped because its ranks come from the service and cover more players
// than were loaded.
void ScoreManager::RecalculateRank(EMiniGame game) {
    if (game == EMiniGame::None) return;
    const auto table = S().scoreDict.find(game);
    if (table == S().scoreDict.end()) return;
    int i = 0;
    for (UserScoreData* row : Sorted(table->second)) {
        // Positions count from 1, and rows past MaxRank get 0 for unranked. Equal scores still
        // receive different ranks, in the order Sorted gives.
        row->RankValue = i < MaxRank ? i + 1 : 0;
        ++i;
    }
}

// Ranks are refreshed on every read because SetNewHighScore stores its row with rank 0 and shifts
// the others. The rows returned are copies, and a limit of zero or less gives an empty list.
std::vector<UserScoreData> ScoreManager::GetMiniGameLeaderboard(EMiniGame game, int limit) {
    const auto table = S().scoreDict.find(game);
    if (table == S().scoreDict.end()) return {};
    RecalculateRank(game);
    std::vector<UserScoreData> out;
    for (const UserScoreData* row : Sorted(table->second)) {
        if (static_cast<int>(out.size()) >= limit) break;
        out.push_back(*row);
    }
    return out;
}

std::vector<UserScoreData> ScoreManager::GetAlltimeLeaderboard(int limit) {
    return GetMiniGameLeaderboard(EMiniGame::None, limit);
}

std::optional<UserScoreData> ScoreManager::GetUserScore(const std::string& userId, EMiniGame game) {
    const auto table = S().scoreDict.find(game);
    if (table == S().scoreDict.end()) return std::nullopt;
    const auto row = table->second.find(userId);
    if (row == table->second.end()) return std::nullopt;
    // Writes the ranks in place without adding or removing rows, so the iterator found above stays
    // valid and now shows the new rank.
    RecalculateRank(game);
    return row->second;
}

std::optional<UserScoreData> ScoreManager::GetCurrentUserScore(EMiniGame game) {
    // Prefers the service's own record of the player, which has a rank even when the player is
    // outside the loaded top list. Otherwise the table is searched.
    if (game == EMiniGame::None && IsLoggedIn() && S().allTimeLeaderboard && S().allTimeLeaderboard->own) {
        const auto& own = *S().allTimeLeaderboard->own;
        return UserScoreData(UserDataManager::UserId(), UserDataManager::UserName(),
                             static_cast<int>(std::clamp<long long>(own.value, 0, std::numeric_limits<int>::max())), own.rank);
    }
    return GetUserScore(UserDataManager::UserId(), game);
}

// Records a weekly score if it beats the stored one. It changes memory only; SendChangedData has
// to be called to upload it.
void ScoreManager::SetNewHighScore(EMiniGame game, int score) {
    if (score <= 0) return;
    const auto table = S().scoreDict.find(game);
    if (table == S().scoreDict.end()) return;  // start-up never made the tables
    const std::string userId = UserDataManager::UserId();
    // An equal score is no improvement: with 120 stored, 120 returns here and 121 goes on to
    // replace the row and mark it as changed.
    if (const auto row = table->second.find(userId); row != table->second.end() && row->second.Score >= score) return;
    UserScoreData row(userId, UserDataManager::UserName(), score, 0);
    table->second.insert_or_assign(userId, row);
    S().playerChangedScore.insert_or_assign(game, row);
}

// Reports to the games service directly, without changing the tables or the list of changed rows.
// The task is dropped on purpose, as ReportBest deals with its own errors.
void ScoreManager::SetBestScore(int score) {
    if (score <= 0 || !IsLoggedIn() || !CloudServices::Games()) return;
    static_cast<void>(ReportBest(CloudServices::Games(), Credential()->LeaderboardId(), score));
}

void ScoreManager::SendChangedData() {
    if (!S().databaseReference || S().playerChangedScore.empty()) return;
    std::vector<std::pair<std::string, std::string>> writes;
    for (const auto& [game, row] : S().playerChangedScore) {
        // ordered_json writes the fields in the order they are set below, where the plain json
        // type would sort them by name.
        nlohmann::ordered_json entry;
        entry["Id"] = row.Id;
        entry["ScoreCount"] = row.Score;
        entry["Name"] = row.Name;
        // A placeholder for the server's time goes out instead of a time taken from the device.
        entry["TimeStamp"] = pt::common::wire::ServerTimePlaceholder();
        // The path ends in the user's id, so a player has one entry per game and a new score
        // overwrites it.
        writes.emplace_back("Scores/" + std::string(ToString(game)) + "/" + row.Id, entry.dump());
    }
    // Saved before the writes start, so if the app closes while they are under way the next load
    // can pick the rows up through TakePending.
    KeepPending(S().playerChangedScore);
    S().databaseReference->Client().StartWrites(std::move(writes));
}

bool ScoreManager::IsInitialized() { return S().isInitialized; }
std::int64_t ScoreManager::ServerTimeStamp() { return S().serverTimeStamp; }

// Until this has run, the save data has no ScoreReporting from here to pass its scores to.
void ScoreManager::LinkPlayerData() { PlayerSavesResource::PlayerDataLinks::SetScoreManager(std::make_shared<ScoreReporting>()); }
