/*
 * Builds the JSON an operator sees about players and weekly boards, without writing anything.
 * Account, device and archive-index rows come from SQL inside a Read on the database, while coins,
 * scores and board nodes come from the tree store. The board methods pass the game through
 * CheckGame before it becomes part of a path, then hand the node they read to Ranked, which turns
 * it into a sorted, numbered list. ArchivedPeriods yields the start times that ArchivedBoard
 * takes. Unknown ids and games leave as NotFound errors.
 */
#include "server/admin/console_queries.h"

#include <algorithm>
#include <charconv>

#include "common/wire.h"
#include "server/api/error.h"

namespace pt::server::admin {
namespace {

using nlohmann::json;
using store::Connection;

// Tolerates any shape of entry: a non-object, a missing field or a non-integer such as 12.5 gives
// the fallback, so one malformed entry can't make a whole board throw.
std::int64_t IntOr(const json& entry, const char* field, std::int64_t fallback) {
    const auto it = entry.is_object() ? entry.find(field) : entry.end();
    return it != entry.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// The entries of a board node ({id: entry}), best score first; equal scores by who set theirs first.
json Ranked(const json& node, std::size_t limit) {
    json entries = json::array();
    // Anything but an object counts as an empty board, not as an error.
    if (!node.is_object()) return entries;
    std::vector<json> rows;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const json& e = *it;
        rows.push_back({{"userId", it.key()},
                        {"name", e.is_object() && e.contains("Name") && e["Name"].is_string() ? e["Name"] : json("")},
                        {"score", IntOr(e, "ScoreCount", 0)},
                        {"timeStamp", IntOr(e, "TimeStamp", 0)}});
    }
    // Score falls, then time rises, then id rises, so the order is the same on every call. Scores
    // 50 at time 200, 70 at time 300 and 50 at time 100 come out as 70, 50 (time 100), 50 (time
    // 200).
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        if (a["score"] != b["score"]) return a["score"].get<std::int64_t>() > b["score"].get<std::int64_t>();
        if (a["timeStamp"] != b["timeStamp"]) return a["timeStamp"].get<std::int64_t>() < b["timeStamp"].get<std::int64_t>();
        return a["userId"].get<std::string>() < b["userId"].get<std::string>();
    });
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
        // The rank is the position, so equal scores still get different ranks. It is set before
        // the row is moved out.
        rows[i]["rank"] = i + 1;
        entries.push_back(std::move(rows[i]));
    }
    return entries;
}

}  // namespace

void CheckGame(const std::string& game) {
    const auto& games = common::wire::kScoreGames;
    if (std::find(games.begin(), games.end(), game) == games.end()) {
        throw NotFound("no weekly board \"" + game.substr(0, 64) + "\": the games are StackJump, Run and FutureTwist");
    }
}

json ConsoleQueries::Player(const std::string& userId) {
    json player = _db.Read([&](Connection& c) -> json {
        auto& user = c.Prepare("SELECT display_name, email, provider_id, games_player_id, created_ms FROM users WHERE id = ?");
        user.Bind(1, userId);
        // A null result stands for "no such row" and becomes the 404 once the read has ended.
        if (!user.Step()) return nullptr;
        json out = {{"userId", userId},
                    {"displayName", std::string(user.Text(0))},
                    {"email", std::string(user.Text(1))},
                    {"providerId", std::string(user.Text(2))},
                    {"createdMs", user.Int(4)},
                    {"games", nullptr}};
        // Copied into a string before Reset ends the row it came from. NULL and empty both mean
        // that no games account is linked.
        const std::string gamesPlayer = user.IsNull(3) ? "" : std::string(user.Text(3));
        user.Reset();
        if (!gamesPlayer.empty()) {
            auto& account = c.Prepare("SELECT name, created_ms FROM games_players WHERE id = ?");
            account.Bind(1, gamesPlayer);
            if (account.Step()) {
                // Built aside and moved into the reply only when the account row exists; a link to
                // a missing account leaves "games" null.
                json games = {{"playerId", gamesPlayer},
                              {"name", std::string(account.Text(0))},
                              {"createdMs", account.Int(1)},
                              {"scores", json::array()}};
                account.Reset();
                auto& scores = c.Prepare("SELECT board, score, updated_ms FROM games_scores WHERE player_id = ? ORDER BY board");
                scores.Bind(1, gamesPlayer);
                while (scores.Step()) {
                    games["scores"].push_back(
                        {{"leaderboardId", std::string(scores.Text(0))}, {"score", scores.Int(1)}, {"updatedMs", scores.Int(2)}});
                }
                out["games"] = std::move(games);
            }
        }
        // The token is the device's public address; its secret is kept only as a hash, never shown.
        auto& devices =
            c.Prepare("SELECT token, created_ms, cursor FROM push_devices WHERE user_id = ? ORDER BY created_ms, token");
        devices.Bind(1, userId);
        out["devices"] = json::array();
        while (devices.Step()) {
            out["devices"].push_back(
                {{"token", std::string(devices.Text(0))}, {"createdMs", devices.Int(1)}, {"acknowledged", devices.Int(2)}});
        }
        return out;
    });
    if (player.is_null()) throw NotFound("no user has the id \"" + userId.substr(0, 64) + "\"");
    tree::Path record = {"Users", userId};
    // CheckKey yields something when it objects to the id. The tree is then not read, and the
    // reply keeps both fields with empty values.
    if (tree::CheckKey(userId, {})) {
        player["coins"] = nullptr;  // no tree path can hold it
        player["scores"] = json::object();
        return player;
    }
    player["coins"] = _tree.Read(record);
    player["scores"] = json::object();
    for (const std::string_view game : common::wire::kScoreGames) {
        player["scores"][std::string(game)] = _tree.Read({"Scores", std::string(game), userId});
    }
    return player;
}

// Pages by id, not by offset, so rows added between calls don't shift later pages. With limit 2
// and ids a, b, c, three rows are fetched, a and b are returned and next is b; the following call
// asks for id > b, gets c and returns next as null.
json ConsoleQueries::FindPlayers(const std::string& prefix, const std::string& after, std::int64_t limit) {
    return _db.Read([&](Connection& c) {
        // substr and length compare the prefix as it stands, with no pattern characters.
        auto& stmt = c.Prepare(
            "SELECT id, display_name, provider_id, created_ms FROM users "
            "WHERE substr(display_name, 1, length(CAST(? AS TEXT))) = CAST(? AS TEXT) AND id > ? ORDER BY id LIMIT ?");
        stmt.Bind(1, prefix).Bind(2, prefix).Bind(3, after).Bind(4, limit + 1);
        json players = json::array();
        json next = nullptr;
        while (stmt.Step()) {
            if (static_cast<std::int64_t>(players.size()) == limit) {
                next = players.back()["userId"];
                continue;
            }
            players.push_back({{"userId", std::string(stmt.Text(0))},
                               {"displayName", std::string(stmt.Text(1))},
                               {"providerId", std::string(stmt.Text(2))},
                               {"createdMs", stmt.Int(3)}});
        }
        return json{{"players", std::move(players)}, {"next", std::move(next)}};
    });
}

json ConsoleQueries::WeeklyBoard(const std::string& game, std::size_t limit) {
    CheckGame(game);
    const json start = _tree.Read({"ServerTime"});
    return {{"game", game},
            {"periodStartMs", start.is_number_integer() ? start : json(nullptr)},
            {"entries", Ranked(_tree.Read({"Scores", game}), limit)}};
}

json ConsoleQueries::ArchivedPeriods(const std::string& game) {
    CheckGame(game);
    const std::string under = "ScoresArchive/" + game + "/";
    std::vector<std::pair<std::int64_t, std::int64_t>> periods = _db.Read([&](Connection& c) {
        // The period job writes one row per archived entry, under its period's node; paths
        // compare bytewise on both stores, so the range holds exactly that game's periods.
        auto& stmt = c.Prepare("SELECT parent, COUNT(*) FROM tree WHERE parent >= ? AND parent < ? GROUP BY parent");
        // '0' is the byte right after '/', so the range from "ScoresArchive/Run/" up to
        // "ScoresArchive/Run0" takes the parents that begin with "ScoresArchive/Run/" and no
        // others.
        stmt.Bind(1, under).Bind(2, "ScoresArchive/" + game + "0");
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        while (stmt.Step()) {
            const std::string_view key = stmt.Text(0).substr(under.size());
            std::int64_t start = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), start);
            // The rest of the path must be a whole number: "1700000000000" passes, while "17x",
            // "17/a" and an empty rest are skipped.
            if (ec == std::errc() && end == key.data() + key.size()) out.emplace_back(start, stmt.Int(1));
        }
        return out;
    });
    // The query asks for no order, and text order would put "9" above "10"; newest first needs the
    // numbers.
    std::sort(periods.begin(), periods.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    json list = json::array();
    for (const auto& [start, count] : periods) list.push_back({{"startMs", start}, {"entries", count}});
    return {{"game", game}, {"periods", std::move(list)}};
}

// Turns startMs back into the decimal text that ArchivedPeriods parsed, so the two must agree on
// the form of the key.
json ConsoleQueries::ArchivedBoard(const std::string& game, std::int64_t startMs, std::size_t limit) {
    CheckGame(game);
    return {{"game", game},
            {"periodStartMs", startMs},
            {"entries", Ranked(_tree.Read({"ScoresArchive", game, std::to_string(startMs)}), limit)}};
}

}  // namespace pt::server::admin
