#pragma once
// The client of pockettrio-server's sign-in, tree and configuration endpoints (server/API.md).
// Calls block the calling thread; the *Async forms run them on a thread of their own and complete
// an engine::Task (whose awaiting code resumes on the main thread). Thread-safe.
//
// A session (access and refresh token) is held for the signed-in user; an access token that the
// server calls expired is refreshed once and the request sent again, so callers never see it. The
// guest's refresh token is kept in a file (owner-only, never logged) so that the next start signs
// the same guest back in instead of making a new user.

#include "platform/cloud/http.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::cloud {

struct CloudUser {
    std::string userId;
    std::string displayName;
    std::string email;
    std::optional<std::string> photoUrl;
    std::string providerId;  // "guest" or "games"
};

struct TreeChild {
    std::string key;
    nlohmann::json value;
};

struct CloudClientOptions {
    std::string serverUrl;
    std::filesystem::path guestSessionFile;  // empty: the guest is not remembered
    HttpLimits limits{};
};

// Made through std::make_shared: background writes keep the client alive until they end.
class CloudClient : public std::enable_shared_from_this<CloudClient> {
public:
    explicit CloudClient(CloudClientOptions options);

    const HttpEndpoint& Endpoint() const { return _endpoint; }

    // ---- Sign-in ----
    // Signs the remembered guest back in, or makes a new guest when there is none (or the server
    // no longer knows it).
    CloudUser SignInAnonymously(std::stop_token token);
    // Redeems a server authorisation code of the games service.
    CloudUser SignInWithServerAuthCode(const std::string& code, std::stop_token token);
    CloudUser ReloadUser(std::stop_token token);
    CloudUser UpdateDisplayName(const std::string& displayName, std::stop_token token);
    std::optional<CloudUser> CurrentUser() const;

    // ---- Tree ----
    // The value at `path`, null when there is none.
    nlohmann::json ReadOnce(const std::string& path, std::stop_token token);
    // Replaces the value at `path` with `json` (a JSON text, sent as it is).
    void SetRawJson(const std::string& path, const std::string& json, std::stop_token token);
    // Sets the value at `path` to the server's clock.
    void SetServerTimestamp(const std::string& path, std::stop_token token);
    // The last `limit` children ordered by their child `orderBy`, ascending.
    std::vector<TreeChild> QueryLast(const std::string& path, const std::string& orderBy, int limit,
                                     std::stop_token token);

    // The address of the server and the signed-in user's current access token (nothing before a
    // sign-in), for services that send on their own connections. Any thread.
    std::string ServerUrl() const;
    std::optional<std::string> AccessToken() const;

    // ---- Remote configuration ----
    std::map<std::string, std::string> FetchConfig(std::stop_token token);

    // Writes that nobody awaits, sent one after another in the background. WaitForWrites blocks
    // until they are all done or `limit` passes; true when none is left.
    // A JSON text of ServerTimePlaceholder() sets a value to the server's clock.
    void StartWrites(std::vector<std::pair<std::string, std::string>> pathsAndJson);
    bool WaitForWrites(std::chrono::milliseconds limit);
    int PendingWrites() const;
    int FailedWrites() const;  // batches that stopped at a failed write, since the start

private:
    struct Session {
        std::string idToken;
        std::string refreshToken;
        CloudUser user;
    };

    CloudUser Adopt(const HttpReply& reply, std::string_view what, bool guest);
    // Sends with the current access token; refreshes it once on "token_expired".
    HttpReply Authorized(std::string_view method, const std::string& target, const std::string& body,
                         std::stop_token token);
    bool Refresh(std::stop_token token);
    std::optional<std::string> LoadGuestToken() const;
    void SaveGuestToken(const std::string& refreshToken) const;
    void ForgetGuestToken() const;

    HttpEndpoint _endpoint;
    CloudClientOptions _options;
    mutable std::mutex _mutex;
    std::optional<Session> _session;  // guarded by _mutex
    bool _sessionIsGuest = false;      // guarded by _mutex

    struct Writes;
    std::shared_ptr<Writes> _writes;
};

// A place in the tree, as the game's code passes it around: the client plus a path.
class DatabaseReference {
public:
    DatabaseReference(std::shared_ptr<CloudClient> client, std::string path = {})
        : _client(std::move(client)), _path(std::move(path)) {}

    DatabaseReference Child(std::string_view key) const;
    DatabaseReference Root() const { return DatabaseReference(_client); }
    const std::string& Path() const { return _path; }
    CloudClient& Client() const { return *_client; }
    const std::shared_ptr<CloudClient>& ClientPtr() const { return _client; }

    engine::Task<nlohmann::json> ReadOnceAsync(std::stop_token token = {}) const;
    engine::Task<std::vector<TreeChild>> QueryLastAsync(std::string orderBy, int limit, std::stop_token token = {}) const;

private:
    std::shared_ptr<CloudClient> _client;
    std::string _path;
};

}  // namespace platform::cloud
