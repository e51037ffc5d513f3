#pragma once
// Signs the player in, once per start: with the platform games service (its account then linked
// to the cloud backend), as a cloud guest, or not at all. The current credential says which one
// succeeded (the current App's); the start-up sequence applies the time limits and attempts.

#include "game/shared/types.h"
#include "game/shared/user_info.h"

#include "engine/core/task.h"
#include "platform/cloud/cloud_client.h"
#include "platform/games/games_service.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

using UserInfoPtr = std::shared_ptr<const IUserInfo>;

// A user the cloud backend signed in.
class CloudUserInfo final : public IUserInfo {
public:
    explicit CloudUserInfo(platform::cloud::CloudUser user) : _user(std::move(user)) {}
    std::string UserId() const override { return _user.userId; }
    std::string DisplayName() const override { return _user.displayName; }
    std::string Email() const override { return _user.email; }
    std::optional<std::string> PhotoUrl() const override { return _user.photoUrl; }
    std::string ProviderId() const override { return _user.providerId; }

private:
    platform::cloud::CloudUser _user;
};

class ICredential {
public:
    virtual ~ICredential() = default;
    virtual LoginProvider ProviderType() const = 0;
    // The platform account is signed in.
    virtual bool IsLoggedIn() const = 0;
    virtual std::string LeaderboardId() const = 0;
    // The cloud sign-in credential: a server authorisation code, or none.
    virtual engine::Task<std::optional<std::string>> GetCredential() = 0;
    virtual void Initialize() = 0;
};

class GamesServiceCredential final : public ICredential {
public:
    GamesServiceCredential(std::shared_ptr<platform::games::GamesService> games, std::string leaderboardId)
        : _games(std::move(games)), _leaderboardId(std::move(leaderboardId)) {}
    LoginProvider ProviderType() const override { return LoginProvider::GamesService; }
    bool IsLoggedIn() const override { return _games && _games->IsAuthenticated(); }
    std::string LeaderboardId() const override { return _leaderboardId; }
    engine::Task<std::optional<std::string>> GetCredential() override;
    void Initialize() override;

private:
    std::shared_ptr<platform::games::GamesService> _games;
    std::string _leaderboardId;
};

class GuestCredential final : public ICredential {
public:
    LoginProvider ProviderType() const override { return LoginProvider::Guest; }
    bool IsLoggedIn() const override { return false; }
    std::string LeaderboardId() const override { return {}; }
    engine::Task<std::optional<std::string>> GetCredential() override { return engine::FromResult(std::optional<std::string>{}); }
    void Initialize() override {}
};

class OfflineCredential final : public ICredential {
public:
    LoginProvider ProviderType() const override { return LoginProvider::None; }
    bool IsLoggedIn() const override { return false; }
    std::string LeaderboardId() const override { return {}; }
    // Never called: there is no cloud sign-in offline.
    engine::Task<std::optional<std::string>> GetCredential() override;
    void Initialize() override {}
};

class CredentialManager {
public:
    CredentialManager() = delete;

    // Null before the first sign-in path runs.
    static const std::shared_ptr<ICredential>& UserCredentialProvider();

    // Platform sign-in; none on failure (logged) or when `token` is stopped.
    static engine::Task<UserInfoPtr> SocialLoginAsync(std::stop_token token);
    // Anonymous sign-in; none on failure or when `token` is stopped.
    static engine::Task<UserInfoPtr> GuestLoginAsync(std::stop_token token);
    static UserInfoPtr GetDefaultUserInfo();

    // Lets the player-data facades ask for the current provider.
    static void LinkPlayerData();
    static void SetForTests(std::shared_ptr<ICredential> credential);

private:
    static void SetProvider(std::shared_ptr<ICredential> credential);
};
