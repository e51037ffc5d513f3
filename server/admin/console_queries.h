#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/store/database.h"
#include "server/tree/tree_store.h"

namespace pt::server::admin {

// What the operator reads about players and boards. Throw ApiError for unknown players and
// games.
class ConsoleQueries {
public:
    ConsoleQueries(store::Database& db, tree::TreeStore& tree) : _db(db), _tree(tree) {}

    // A user with their coin record, weekly scores, games-service account and scores, and the
    // push devices registered while signed in as them. 404 for an unknown id.
    nlohmann::json Player(const std::string& userId);

    // Users whose display name starts with `prefix` (compared byte for byte: '%' and '_' are
    // plain characters), ordered by id, `limit` after the id `after`:
    // {"players": [{"userId", "displayName", "providerId", "createdMs"}, …], "next": <id or null>}.
    nlohmann::json FindPlayers(const std::string& prefix, const std::string& after, std::int64_t limit);

    // The weekly board of `game`, best first: {"game", "periodStartMs", "entries": [{"rank",
    // "userId", "name", "score", "timeStamp"}, …]}.
    nlohmann::json WeeklyBoard(const std::string& game, std::size_t limit);

    // The archived periods of `game`, newest first: {"game", "periods": [{"startMs", "entries"}, …]}.
    nlohmann::json ArchivedPeriods(const std::string& game);

    // One archived period's board, best first, as WeeklyBoard.
    nlohmann::json ArchivedBoard(const std::string& game, std::int64_t startMs, std::size_t limit);

private:
    store::Database& _db;
    tree::TreeStore& _tree;
};

// 404 unless `game` is one of the weekly boards' games.
void CheckGame(const std::string& game);

}  // namespace pt::server::admin
