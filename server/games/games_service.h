#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/store/database.h"

namespace pt::server::games {

// Our stand-in for the device's platform games service: accounts known by a name and held by
// the device's own secret, server authorisation codes that the cloud sign-in redeems, and
// all-time leaderboards that keep each player's best.
class GamesService {
public:
    struct Player {
        std::string id;
        std::string name;
    };

    // `clock` gives Unix ms (the system clock unless a test stops it).
    explicit GamesService(store::Database& db, std::function<std::int64_t()> clock = {});

    // Signs in (creating the account on first use, which sets its secret); returns playerId,
    // displayName, playerToken and a fresh serverAuthCode.
    nlohmann::json SignIn(const std::string& name, const std::string& secret);
    nlohmann::json NewAuthCode(const std::string& playerId);
    // The player of a valid player token; throws ApiError 401 otherwise.
    std::string Authenticate(const std::string& playerToken);

    nlohmann::json ReportScore(const std::string& board, const std::string& playerId, std::int64_t score);
    nlohmann::json Top(const std::string& board, std::size_t limit);
    nlohmann::json PlayerScore(const std::string& board, const std::string& playerId);
    nlohmann::json Players(const std::vector<std::string>& ids);

    // Uses up a server authorisation code inside the caller's write transaction.
    static std::optional<Player> RedeemAuthCode(store::Connection& c, const std::string& code, std::int64_t nowMs);

private:
    static std::string IssueSecret(store::Connection& c, const std::string& playerId, const char* kind,
                                   std::int64_t expiresMs);

    store::Database& _db;
    std::function<std::int64_t()> _clock;
};

}  // namespace pt::server::games
