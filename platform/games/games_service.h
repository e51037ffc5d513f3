#pragma once
// The device's platform games service as the game sees it: one local account (its name is the
// setting "gamesAccountName"; the secret that holds it is made on first use and kept in a file in
// the data folder, owner-only, never logged), sign-in yielding a fresh server authorisation code
// each time, all-time leaderboards with player profiles, and score reports. Blocking calls;
// thread-safe.

#include "platform/cloud/http.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::games {

struct LeaderboardScore {
    std::string userId;
    long long value = 0;
    int rank = 0;
    std::string userName;  // the display name the board reply gives ("" when it gives none)
};

struct PlayerProfile {
    std::string userId;
    std::string userName;
};

struct GamesServiceOptions {
    std::string serverUrl;
    std::string accountName;  // empty: the device has no platform account
    std::filesystem::path secretFile;
    cloud::HttpLimits limits{};
};

class GamesService {
public:
    explicit GamesService(GamesServiceOptions options);

    // Signs the local account in; false (with the reason in `message`) when there is no account
    // or the service refuses it.
    bool Authenticate(std::string& message, std::stop_token token = {});
    // False when the device has no platform account: there is nobody to sign in.
    bool HasAccount() const { return !_options.accountName.empty(); }
    bool IsAuthenticated() const;
    std::string LocalUserName() const;
    std::string LocalPlayerId() const;
    // A new one-use code for the cloud sign-in; CloudError when signed out or refused.
    std::string GetServerAuthCode(std::stop_token token = {});

    // The best `limit` scores, best first, each with its player's display name.
    std::vector<LeaderboardScore> LoadScores(const std::string& leaderboardId, int limit, std::stop_token token = {});
    // Profiles of the known ids among `userIds` (unknown ones are left out; order not promised).
    std::vector<PlayerProfile> LoadUsers(const std::vector<std::string>& userIds, std::stop_token token = {});
    // The local player's own entry, none without a score.
    std::optional<LeaderboardScore> LoadPlayerScore(const std::string& leaderboardId, std::stop_token token = {});
    // True when the service took the report.
    bool ReportScore(const std::string& leaderboardId, long long score, std::stop_token token = {});

private:
    std::string DeviceSecret() const;
    std::string PlayerToken() const;
    cloud::HttpReply Send(std::string_view method, const std::string& target, const std::string& body, std::stop_token token);

    cloud::HttpEndpoint _endpoint;
    GamesServiceOptions _options;
    mutable std::mutex _mutex;
    std::string _playerToken;                 // guarded by _mutex; empty while signed out
    std::string _playerId;                    // guarded by _mutex
    std::string _userName;                    // guarded by _mutex
    std::optional<std::string> _pendingCode;  // the code that came with the sign-in, guarded by _mutex
};

}  // namespace platform::games
