/*
 * Keeps named accounts, the hashed secrets that open them, and each player's best score per board.
 * SignIn finds or creates the account, then hands out a player token, which Authenticate accepts
 * until it expires, and a code, which RedeemAuthCode accepts once. All secrets share one table and
 * are told apart by their kind. ReportScore writes the rows that Top and PlayerScore rank, both by
 * score and then by report number, so their ranks agree.
 */
#include "server/games/games_service.h"

#include "common/time.h"
#include "server/api/error.h"
#include "server/auth/secret.h"

namespace pt::server::games {
namespace {

using nlohmann::json;
using store::Connection;

constexpr std::int64_t kCodeTtlMs = 5 * 60 * 1000;
constexpr std::int64_t kPlayerTokenTtlMs = 24LL * 3600 * 1000;
constexpr std::size_t kMinSecretBytes = 16;
constexpr std::size_t kMaxNameBytes = 64;

// The limit counts bytes, not characters: 30 characters of 3 UTF-8 bytes each make 90 and are
// refused.
void CheckName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) {
        throw BadRequest("name: must be 1 to " + std::to_string(kMaxNameBytes) + " bytes");
    }
    for (const char c : name) {
        // Without the cast, where char is signed, UTF-8 bytes from 0x80 up would be negative and
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) throw BadRequest("name: must not hold control characters");
    }
}

}  // namespace

// Only ReportScore reads this clock; the expiry of tokens and codes follows the system time.
GamesService::GamesService(store::Database& db, std::function<std::int64_t()> clock)
    : _db(db), _clock(clock ? std::move(clock) : [] { return common::UnixMillisNow(); }) {}

// The plain secret (64 hex digits) exists only in the return value, since the table gets its hash.
// The row belongs to the caller's transaction.
std::string GamesService::IssueSecret(Connection& c, const std::string& playerId, const char* kind,
                                      std::int64_t expiresMs) {
    const std::string secret = auth::RandomHex(32);
    c.Prepare("INSERT INTO games_secrets (hash, player_id, kind, expires_ms) VALUES (?, ?, ?, ?)")
        .Bind(1, auth::Sha256Hex(secret))
        .Bind(2, playerId)
        .Bind(3, kind)
        .Bind(4, expiresMs)
        .Run();
    return secret;
}

json GamesService::SignIn(const std::string& name, const std::string& secret) {
    CheckName(name);
    if (secret.size() < kMinSecretBytes) {
        throw BadRequest("secret: must be at least " + std::to_string(kMinSecretBytes) + " bytes");
    }
    json out;
    _db.Write([&](Connection& c) {
        const std::int64_t now = common::UnixMillisNow();
        auto& find = c.Prepare("SELECT id FROM games_players WHERE name = ?");
        find.Bind(1, name);
        std::string playerId;
        if (find.Step()) {
            playerId = find.Text(0);
            // The kind matters: a player token or code of the same player is in this table too,
            // but must not open the account.
            auto& check = c.Prepare("SELECT 1 FROM games_secrets WHERE hash = ? AND player_id = ? AND kind = 'account'");
            check.Bind(1, auth::Sha256Hex(secret)).Bind(2, playerId);
            if (!check.Step()) throw Unauthorized("the secret does not match this account");
        } else {
            // A device makes its secret up once: one already holding another name is a second
            // account on the same secret, which could not tell the two apart.
            auto& taken = c.Prepare("SELECT 1 FROM games_secrets WHERE hash = ?");
            // Looks at secrets of every kind and player, not just account secrets.
            taken.Bind(1, auth::Sha256Hex(secret));
            if (taken.Step()) {
                throw ApiError(409, "secret_in_use", "secret: it already holds another account; make up a new one");
            }
            playerId = auth::RandomHex(10);
            c.Prepare("INSERT INTO games_players (id, name, created_ms) VALUES (?, ?, ?)")
                .Bind(1, playerId)
                .Bind(2, name)
                .Bind(3, now)
                .Run();
            // The largest value stands for no expiry; the clean-up below skips this kind as well.
            c.Prepare("INSERT INTO games_secrets (hash, player_id, kind, expires_ms) VALUES (?, ?, 'account', ?)")
                .Bind(1, auth::Sha256Hex(secret))
                .Bind(2, playerId)
                .Bind(3, INT64_MAX)
                .Run();
        }
        // Clears this player's expired tokens and codes, which nothing else removes unless a code
        // is redeemed. Those still valid stay, so signing in again does not end an earlier
        // session.
        c.Prepare("DELETE FROM games_secrets WHERE player_id = ? AND kind != 'account' AND expires_ms <= ?")
            .Bind(1, playerId)
            .Bind(2, now)
            .Run();
        out = {{"playerId", playerId},
               {"displayName", name},
               {"playerToken", IssueSecret(c, playerId, "token", now + kPlayerTokenTtlMs)},
               {"serverAuthCode", IssueSecret(c, playerId, "code", now + kCodeTtlMs)}};
    });
    return out;
}

// The id is taken as given, with no lookup of the player here.
json GamesService::NewAuthCode(const std::string& playerId) {
    json out;
    _db.Write([&](Connection& c) {
        out = {{"serverAuthCode", IssueSecret(c, playerId, "code", common::UnixMillisNow() + kCodeTtlMs)}};
    });
    return out;
}

std::string GamesService::Authenticate(const std::string& playerToken) {
    if (playerToken.empty()) throw Unauthorized("sign in to the games service first: no player token");
    const auto player = _db.Read([&](Connection& c) -> std::optional<std::string> {
        // A token expiring exactly now is already refused, matching the "<=" of SignIn's clean-up.
        // Looking it up does not use it up.
        auto& stmt = c.Prepare("SELECT player_id FROM games_secrets WHERE hash = ? AND kind = 'token' AND expires_ms > ?");
        stmt.Bind(1, auth::Sha256Hex(playerToken)).Bind(2, common::UnixMillisNow());
        if (!stmt.Step()) return std::nullopt;
        return std::string(stmt.Text(0));
    });
    if (!player) throw Unauthorized("the player token is unknown or expired");
    return *player;
}

std::optional<GamesService::Player> GamesService::RedeemAuthCode(Connection& c, const std::string& code,
                                                                 std::int64_t nowMs) {
    const std::string hash = auth::Sha256Hex(code);
    auto& find = c.Prepare(
        "SELECT p.id, p.name, s.expires_ms FROM games_secrets s JOIN games_players p ON p.id = s.player_id "
        "WHERE s.hash = ? AND s.kind = 'code'");
    find.Bind(1, hash);
    if (!find.Step()) return std::nullopt;
    Player player{std::string(find.Text(0)), std::string(find.Text(1))};
    const bool expired = find.Int(2) <= nowMs;
    // Deleted before the expiry is acted on, so a late code is used up too. With expires_ms 1000
    // and nowMs 1000 the code counts as expired: its row goes and the caller gets nothing.
    c.Prepare("DELETE FROM games_secrets WHERE hash = ?").Bind(1, hash).Run();
    if (expired) return std::nullopt;
    return player;
}

json GamesService::ReportScore(const std::string& board, const std::string& playerId, std::int64_t score) {
    json out;
    _db.Write([&](Connection& c) {
        // Equal scores rank by who reached them first: by this number, in report order.
        const std::int64_t seq = c.NextNumber("games_scores_seq");
        // The WHERE leaves the whole row alone unless the score is higher, so a repeated best
        // keeps its earlier place. With 120 stored under number 7, reporting 120 as number 9
        // changes nothing, while 130 as number 10 replaces score, time and number.
        c.Prepare(
             "INSERT INTO games_scores (board, player_id, score, updated_ms, seq) VALUES (?, ?, ?, ?, ?) "
             "ON CONFLICT (board, player_id) DO UPDATE SET score = excluded.score, updated_ms = excluded.updated_ms, "
             "seq = excluded.seq WHERE excluded.score > games_scores.score")
            .Bind(1, board)
            .Bind(2, playerId)
            .Bind(3, score)
            .Bind(4, _clock())
            .Bind(5, seq)
            .Run();
        // Read before another statement runs, as it speaks of the upsert. A player's first score
        // counts as improved.
        const bool improved = c.Changes() > 0;
        auto& best = c.Prepare("SELECT score FROM games_scores WHERE board = ? AND player_id = ?");
        best.Bind(1, board).Bind(2, playerId);
        // The row must exist after the upsert, so the result of the step needs no check.
        best.Step();
        out = {{"best", best.Int(0)}, {"improved", improved}};
    });
    return out;
}

json GamesService::Top(const std::string& board, std::size_t limit) {
    return _db.Read([&](Connection& c) {
        // The left join keeps a score whose player has no row, so the ranks below it do not shift.
        auto& stmt = c.Prepare(
            "SELECT s.player_id, s.score, p.name FROM games_scores s LEFT JOIN games_players p ON p.id = s.player_id "
            "WHERE s.board = ? ORDER BY s.score DESC, s.seq LIMIT ?");
        stmt.Bind(1, board).Bind(2, static_cast<std::int64_t>(limit));
        json entries = json::array();
        while (stmt.Step()) {
            // The size is taken before the entry is added, so ranks start at 1 and equal scores
            // still get different ranks.
            entries.push_back({{"playerId", std::string(stmt.Text(0))},
                               {"score", stmt.Int(1)},
                               {"rank", entries.size() + 1},
                               {"displayName", std::string(stmt.Text(2))}});
        }
        return json{{"leaderboardId", board}, {"entries", std::move(entries)}};
    });
}

json GamesService::PlayerScore(const std::string& board, const std::string& playerId) {
    return _db.Read([&](Connection& c) -> json {
        auto& own = c.Prepare("SELECT score, seq FROM games_scores WHERE board = ? AND player_id = ?");
        own.Bind(1, board).Bind(2, playerId);
        if (!own.Step()) return {{"playerId", playerId}, {"score", nullptr}, {"rank", nullptr}};
        const std::int64_t score = own.Int(0);
        const std::int64_t seq = own.Int(1);
        // Counts who stands ahead in Top's order. With scores 90 (number 3), 80 (number 5) and 80
        // (number 8), the last player has two ahead and gets rank 3.
        auto& ahead = c.Prepare("SELECT COUNT(*) FROM games_scores WHERE board = ? AND (score > ? OR (score = ? AND seq < ?))");
        ahead.Bind(1, board).Bind(2, score).Bind(3, score).Bind(4, seq);
        ahead.Step();
        return {{"playerId", playerId}, {"score", score}, {"rank", ahead.Int(0) + 1}};
    });
}

// Answers in the order of `ids`. Unknown ids are left out, so the list can be shorter than the
// request; an id given twice appears twice.
json GamesService::Players(const std::vector<std::string>& ids) {
    return _db.Read([&](Connection& c) {
        auto& stmt = c.Prepare("SELECT name FROM games_players WHERE id = ?");
        json players = json::array();
        for (const std::string& id : ids) {
            stmt.Reset().Bind(1, id);
            if (stmt.Step()) players.push_back({{"playerId", id}, {"displayName", std::string(stmt.Text(0))}});
        }
        return json{{"players", std::move(players)}};
    });
}

}  // namespace pt::server::games
