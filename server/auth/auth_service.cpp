/*
 * Issues, rotates, checks and revokes login tokens, and keeps the user rows they belong to. A
 * sign-in creates an access and a refresh token in one family; Refresh trades the refresh token
 * for a new pair in that family, and a second use of the same token deletes the family. Tokens are
 * stored as hashes, both in the tokens table and as cache keys. Authenticate answers from the
 * cache under _cacheMutex and falls back to the database, so code that deletes live tokens must
 * also call Forget and notify the channel.
 */
#include "server/auth/auth_service.h"

#include <spdlog/spdlog.h>

#include "common/time.h"
#include "server/api/error.h"
#include "server/auth/secret.h"
#include "server/games/games_service.h"

namespace pt::server::auth {
namespace {

using nlohmann::json;
using store::Connection;

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kMaxCachedTokens = 100000;
constexpr std::size_t kMaxDisplayNameBytes = 128;

// The email is stored as an empty string, which UserJson reads without a null test; the photo is
// NULL and is tested there. A guest gets a NULL games_player_id, so the lookup by player id in
// SignInWithGamesCode cannot match it.
std::string NewUser(Connection& c, const std::string& displayName, const std::string& providerId,
                    const std::optional<std::string>& gamesPlayerId, std::int64_t nowMs) {
    const std::string id = RandomHex(14);
    auto& insert = c.Prepare(
        "INSERT INTO users (id, display_name, email, photo_url, provider_id, games_player_id, created_ms) "
        "VALUES (?, ?, '', NULL, ?, ?, ?)");
    insert.Bind(1, id).Bind(2, displayName).Bind(3, providerId);
    if (gamesPlayerId) {
        insert.Bind(4, *gamesPlayerId);
    } else {
        insert.BindNull(4);
    }
    insert.Bind(5, nowMs).Run();
    return id;
}

}  // namespace

// A message is either one family id or "*" for the whole cache, the same two forms Forget takes.
constexpr const char* kTokensChannel = "pt_tokens";

AuthService::AuthService(store::Database& db, Options options) : _db(db), _options(options) {
    // A family revoked through another process drops what is held here.
    _db.Subscribe(kTokensChannel, [this](const std::string& family) { Forget(family); });
}

void AuthService::Forget(const std::string& family) {
    const std::scoped_lock lock(_cacheMutex);
    if (family == "*") {
        _cache.clear();
        return;
    }
    // The cache is keyed by token hash, not by family, so this scans every entry while holding the
    // lock.
    std::erase_if(_cache, [&](const auto& entry) { return entry.second.family == family; });
}

json AuthService::UserJson(Connection& c, const std::string& userId) {
    auto& stmt = c.Prepare("SELECT display_name, email, photo_url, provider_id FROM users WHERE id = ?");
    stmt.Bind(1, userId);
    if (!stmt.Step()) throw NotFound("no such user");
    json user = {{"userId", userId},
                 {"displayName", std::string(stmt.Text(0))},
                 {"email", std::string(stmt.Text(1))},
                 {"photoUrl", nullptr},
                 {"providerId", std::string(stmt.Text(3))}};
    if (!stmt.IsNull(2)) user["photoUrl"] = std::string(stmt.Text(2));
    return user;
}

// Sign-ins leave the family empty and start a new one; Refresh passes the old one on, which keeps
// all descendants of a sign-in revocable together. The plain tokens exist only in the returned
// JSON, as the rows hold their hashes. expiresIn is in seconds: an accessTtlMs of 3600000 gives
// 3600. Without a user argument the profile is read back through the same connection.
json AuthService::IssueSession(Connection& c, const std::string& userId, std::int64_t nowMs, std::optional<json> user,
                               std::string family) {
    const std::string access = RandomHex(kTokenBytes);
    const std::string refresh = RandomHex(kTokenBytes);
    if (family.empty()) family = RandomHex(16);
    // Both rows in one statement: one round trip to a database server.
    auto& insert = c.Prepare(
        "INSERT INTO tokens (hash, user_id, kind, expires_ms, family) VALUES (?, ?, 'access', ?, ?), (?, ?, 'refresh', ?, ?)");
    insert.Bind(1, Sha256Hex(access)).Bind(2, userId).Bind(3, nowMs + _options.accessTtlMs).Bind(4, family);
    insert.Bind(5, Sha256Hex(refresh)).Bind(6, userId).Bind(7, nowMs + _options.refreshTtlMs).Bind(8, family).Run();
    return {{"idToken", access},
            {"refreshToken", refresh},
            {"expiresIn", _options.accessTtlMs / 1000},
            {"user", user ? std::move(*user) : UserJson(c, userId)}};
}

// The profile JSON is built by hand, so its values must stay equal to what NewUser inserts.
json AuthService::SignInGuest() {
    json session;
    _db.Write([&](Connection& c) {
        const std::int64_t now = common::UnixMillisNow();
        const std::string userId = NewUser(c, "", "guest", std::nullopt, now);
        // The row just written, without reading it back.
        const json user = {{"userId", userId}, {"displayName", ""}, {"email", ""}, {"photoUrl", nullptr}, {"providerId", "guest"}};
        session = IssueSession(c, userId, now, user);
    });
    return session;
}

json AuthService::SignInWithGamesCode(const std::string& code, const Admit& admit) {
    json session;
    _db.Write([&](Connection& c) {
        const std::int64_t now = common::UnixMillisNow();
        const auto player = games::GamesService::RedeemAuthCode(c, code, now);
        if (!player) throw Unauthorized("the server authorisation code is unknown, used or expired");
        // The player id is known only once the code is redeemed, so admit cannot run earlier. It
        // still comes before any user or token row is written, and a throw from it ends the
        // sign-in.
        if (admit) admit("games:" + player->id);
        auto& find = c.Prepare("SELECT id FROM users WHERE games_player_id = ?");
        find.Bind(1, player->id);
        // The player's name is used only when the user is first created; a returning player keeps
        // the stored display name.
        const std::string userId =
            find.Step() ? std::string(find.Text(0)) : NewUser(c, player->name, "games", player->id, now);
        session = IssueSession(c, userId, now);
    });
    return session;
}

json AuthService::Refresh(const std::string& refreshToken, const Admit& admit) {
    json session;
    std::string replayed;  // the family revoked, when the token was used before
    std::string replayedUser;
    std::int64_t revoked = 0;
    _db.Write([&](Connection& c) {
        // Cleared at the start so that results of an earlier run of this callback could not leak
        // into a later one.
        session = nullptr;
        replayed.clear();
        const std::int64_t now = common::UnixMillisNow();
        // Used rows are selected as well, since that is how a replayed token is told from an
        // unknown one.
        auto& find =
            c.Prepare("SELECT user_id, expires_ms, kind, family FROM tokens WHERE hash = ? AND kind IN ('refresh', 'used')");
        const std::string hash = Sha256Hex(refreshToken);
        find.Bind(1, hash);
        if (!find.Step()) throw Unauthorized("the refresh token is unknown or already used");
        const std::string userId(find.Text(0));
        const std::int64_t expires = find.Int(1);
        const bool used = find.Text(2) == "used";
        const std::string family = find.IsNull(3) ? std::string() : std::string(find.Text(3));
        find.Reset();
        // Tested before the expiry, so a used token whose row still exists counts as a replay even
        // after it has expired.
        if (used) {
            // Two holders of one token: which is the thief is unknown, so neither keeps a
            // session. Committed (not thrown), then refused.
            replayedUser = userId;
            // An empty string in replayed means that no replay took place, so a row without a
            // family is reported as "*". That empties the whole cache, while only the presented
            // token's row is deleted.
            replayed = family.empty() ? "*" : family;
            if (family.empty()) {
                c.Prepare("DELETE FROM tokens WHERE hash = ?").Bind(1, hash).Run();
            } else {
                c.Prepare("DELETE FROM tokens WHERE family = ?").Bind(1, family).Run();
            }
            revoked = c.Changes();
            c.Notify(kTokensChannel, replayed);
            return;
        }
        if (expires <= now) {
            c.Prepare("DELETE FROM tokens WHERE hash = ?").Bind(1, hash).Run();
            throw Unauthorized("the refresh token has expired");
        }
        if (admit) admit(userId);
        // Good for one refresh: kept as used until it expires, so that a copy presented later
        // is known for one.
        c.Prepare("UPDATE tokens SET kind = 'used' WHERE hash = ?").Bind(1, hash).Run();
        // Clears the user's expired rows of every kind. The row just marked as used has expires
        // above now, so it survives this and can still reveal a replay.
        c.Prepare("DELETE FROM tokens WHERE user_id = ? AND expires_ms <= ?").Bind(1, userId).Bind(2, now).Run();
        session = IssueSession(c, userId, now, std::nullopt, family);
    });
    if (!replayed.empty()) {
        Forget(replayed);
        spdlog::warn("event=refresh_token_replayed user={} revoked_tokens={}", replayedUser, revoked);
        throw Unauthorized("the refresh token was already used: its sessions are revoked; sign in again");
    }
    return session;
}

// Removes guests created before beforeMs who have no saved record and no score. The alongside
// callback runs inside the same write, even when nothing was removed.
std::int64_t AuthService::PruneGuests(std::int64_t beforeMs,
                                      const std::function<void(Connection&, std::int64_t removed)>& alongside) {
    std::int64_t removed = 0;
    _db.Write([&](Connection& c) {
        // A record is the row at Users/<id> or rows below it; a score, one under Scores/<game>/<id>.
        std::string held =
            "(path = 'Users/' || users.id OR (path > 'Users/' || users.id || '/' AND path < 'Users/' || users.id || '0'))";
        // '0' is the character right after '/', so the range covers exactly the rows below a path
        // in byte order. For user abc in Run, "Scores/Run/abc/x" lies between "Scores/Run/abc/"
        // and "Scores/Run/abc0", while "Scores/Run/abcd" sorts after the end and is left out.
        for (const char* game : {"Run", "StackJump", "FutureTwist"}) {
            const std::string at = std::string("'Scores/") + game + "/' || users.id";
            held += " OR path = " + at + " OR (path > " + at + " || '/' AND path < " + at + " || '0')";
        }
        const std::string gone =
            "provider_id = 'guest' AND created_ms < ? AND NOT EXISTS (SELECT 1 FROM tree WHERE " + held + ")";
        // Tokens go first, because the subquery finds their owners in users and would match
        // nothing once those rows are gone. The condition holds a single placeholder, so both
        // statements bind only beforeMs.
        c.Prepare("DELETE FROM tokens WHERE user_id IN (SELECT id FROM users WHERE " + gone + ")").Bind(1, beforeMs).Run();
        c.Prepare("DELETE FROM users WHERE " + gone).Bind(1, beforeMs).Run();
        removed = c.Changes();
        // The families of the removed guests are not collected, so every cache is emptied; the
        // entries are read again from the database on demand.
        if (removed > 0) c.Notify(kTokensChannel, "*");
        if (alongside) alongside(c, removed);
    });
    if (removed > 0) Forget("*");
    spdlog::info("event=guests_pruned before_ms={} removed={}", beforeMs, removed);
    return removed;
}

// Returns the user id for a valid access token. The lock is released during the database read, so
// a slow query does not block other requests. An unknown token throws before the insert and is
// never cached.
std::string AuthService::Authenticate(const std::string& accessToken) {
    if (accessToken.empty()) throw Unauthorized("sign in first: the request carries no bearer token");
    const std::string hash = Sha256Hex(accessToken);
    const std::int64_t now = common::UnixMillisNow();
    std::optional<Cached> found;
    {
        const std::scoped_lock lock(_cacheMutex);
        if (const auto it = _cache.find(hash); it != _cache.end()) found = it->second;
    }
    if (!found) {
        found = _db.Read([&](Connection& c) -> std::optional<Cached> {
            // The kind filter keeps a refresh token from being accepted as an access token.
            auto& stmt = c.Prepare("SELECT user_id, expires_ms, family FROM tokens WHERE hash = ? AND kind = 'access'");
            stmt.Bind(1, hash);
            if (!stmt.Step()) return std::nullopt;
            return Cached{std::string(stmt.Text(0)), stmt.Int(1), stmt.IsNull(2) ? std::string() : std::string(stmt.Text(2))};
        });
        if (!found) throw Unauthorized("the access token is unknown");
        const std::scoped_lock lock(_cacheMutex);
        // A full cache is dropped whole instead of evicting single entries; the cost is one
        // database read for each token seen again.
        if (_cache.size() >= kMaxCachedTokens) _cache.clear();
        _cache.emplace(hash, *found);
    }
    // Checked on cache hits too, since entries are not removed when they expire. A token is
    // already expired at the exact millisecond of expiresMs.
    if (found->expiresMs <= now) throw ApiError(401, "token_expired", "the access token has expired: refresh it");
    return found->userId;
}

// Tells whether Authenticate could answer without a database read. Expiry is not looked at, so
// true does not mean that the token is valid.
bool AuthService::IsCached(const std::string& accessToken) {
    if (accessToken.empty()) return true;  // refused at once
    const std::string hash = Sha256Hex(accessToken);
    const std::scoped_lock lock(_cacheMutex);
    return _cache.contains(hash);
}

json AuthService::GetUser(const std::string& userId) {
    return _db.Read([&](Connection& c) { return UserJson(c, userId); });
}

json AuthService::UpdateDisplayName(const std::string& userId, const std::string& displayName) {
    // The limit counts bytes, not characters: 64 two-byte UTF-8 letters fit, 65 make 130 bytes and
    // are refused.
    if (displayName.size() > kMaxDisplayNameBytes) {
        throw BadRequest("displayName: must be at most " + std::to_string(kMaxDisplayNameBytes) + " bytes");
    }
    json user;
    _db.Write([&](Connection& c) {
        c.Prepare("UPDATE users SET display_name = ? WHERE id = ?").Bind(1, displayName).Bind(2, userId).Run();
        // For an unknown id the UPDATE changes no row, and this read then throws NotFound.
        user = UserJson(c, userId);
    });
    return user;
}

}  // namespace pt::server::auth
