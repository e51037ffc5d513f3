#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::auth {

// Users and their sessions. A session is an access token (short-lived, sent as the bearer of
// every request) and a refresh token (long-lived, traded for a new session once). Only their
// SHA-256 hashes are stored.
class AuthService {
public:
    struct Options {
        std::int64_t accessTtlMs = 3600 * 1000;
        std::int64_t refreshTtlMs = 30LL * 24 * 3600 * 1000;
    };

    AuthService(store::Database& db, Options options);

    // Called with the user a sign-in is for, before anything is written; throws to refuse it
    // (a per-account rate limit), undoing the whole sign-in.
    using Admit = std::function<void(const std::string& userId)>;

    // Each returns the session JSON: idToken, refreshToken, expiresIn (seconds), user.
    nlohmann::json SignInGuest();
    // `code` is a server authorisation code issued by the games service; it is used up.
    nlohmann::json SignInWithGamesCode(const std::string& code, const Admit& admit = {});
    // A refresh token is good once. One presented again was copied: every token of its family
    // (the sessions refreshed from one sign-in) is revoked, and the holder must sign in again.
    nlohmann::json Refresh(const std::string& refreshToken, const Admit& admit = {});

    // The user id of a valid access token; throws ApiError 401 when unknown or expired.
    std::string Authenticate(const std::string& accessToken);

    // True when Authenticate would answer without the database (the token was looked up before).
    bool IsCached(const std::string& accessToken);

    nlohmann::json GetUser(const std::string& userId);
    nlohmann::json UpdateDisplayName(const std::string& userId, const std::string& displayName);

    // Removes guests created before `beforeMs` that hold no record and no score, with their
    // tokens; returns how many, which `alongside` is given inside the same transaction.
    std::int64_t PruneGuests(std::int64_t beforeMs,
                             const std::function<void(store::Connection&, std::int64_t removed)>& alongside = {});

private:
    struct Cached {
        std::string userId;
        std::int64_t expiresMs;
        std::string family;
    };

    // `user` is the user's JSON when the caller has it, else it is read. `family` is the
    // sign-in the session descends from (empty: a new one).
    nlohmann::json IssueSession(store::Connection& c, const std::string& userId, std::int64_t nowMs,
                                std::optional<nlohmann::json> user = std::nullopt, std::string family = {});
    // Drops the held lookups of a revoked family ("*": all of them).
    void Forget(const std::string& family);
    static nlohmann::json UserJson(store::Connection& c, const std::string& userId);

    store::Database& _db;
    Options _options;
    // Hashes of access tokens already looked up, so that most requests skip the database.
    std::mutex _cacheMutex;
    std::unordered_map<std::string, Cached> _cache;
};

}  // namespace pt::server::auth
