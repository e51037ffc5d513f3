/*
 * Runs one sign-in path at a time and records which kind of credential it used in the current App.
 * The platform path authenticates with the games service, trades its server code for a cloud user
 * and brings the cloud display name in line with the platform's; the guest path signs in
 * anonymously; the default path makes an offline user without any request. Both cloud paths give a
 * null user when they cannot sign in, which tells the caller to try the next one. Player data
 * reads the provider through the link set by LinkPlayerData.
 */
#include "game/startup/credential_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/saves/player_data_links.h"
#include "game/startup/cloud_services.h"

#include <stdexcept>

using platform::cloud::RunRequest;

namespace {
struct SignedInWith {
    std::shared_ptr<ICredential> credential;
};
}  // namespace

const std::shared_ptr<ICredential>& CredentialManager::UserCredentialProvider() {
    return engine::App::Current().Local<SignedInWith>().credential;
}

void CredentialManager::SetProvider(std::shared_ptr<ICredential> credential) {
    engine::App::Current().Local<SignedInWith>().credential = std::move(credential);
}

void CredentialManager::SetForTests(std::shared_ptr<ICredential> credential) { SetProvider(std::move(credential)); }

engine::Task<std::optional<std::string>> GamesServiceCredential::GetCredential() {
    // The request holds its own reference to the service, so it does not depend on this credential
    // staying alive. The service must not be null here; SocialLoginAsync checks that before it
    // asks for the code.
    return RunRequest([games = _games]() -> std::optional<std::string> { return games->GetServerAuthCode(); });
}

void GamesServiceCredential::Initialize() {
    // The service asks for a server authorisation code with every sign-in; nothing else to set up.
    engine::log::Info("[Login][Auth] Games service ready (server authorisation code requested)");
}

engine::Task<std::optional<std::string>> OfflineCredential::GetCredential() {
    // This is a plain function, not a coroutine, so the exception leaves at the call itself and
    // not through the returned task.
    throw std::logic_error("OfflineCredential.GetCredential: not implemented (there is no cloud sign-in offline)");
}

engine::Task<UserInfoPtr> CredentialManager::SocialLoginAsync(std::stop_token token) {
    if (token.stop_requested()) co_return nullptr;
    const auto games = CloudServices::Games();
    const auto client = CloudServices::Client();
    auto credential = std::make_shared<GamesServiceCredential>(games, CloudServices::Settings().leaderboardAllTimeId);
    // Recorded before the outcome is known, so after a failed attempt it still names the games
    // service until the guest or default path replaces it. Read it as the result only once a user
    // has been returned.
    SetProvider(credential);
    // Without a platform account there is no platform to ask: the step is skipped, not failed.
    if (!games || !games->HasAccount()) {
        engine::log::Info("[Login][Auth] No games-service account on this device: platform sign-in skipped");
        co_return nullptr;
    }
    credential->Initialize();

    // Each wait is a statement of its own on a named task (g++ 12: see engine/core/routine.h).
    bool authenticated = false;
    // With no cloud client the flag stays false and the function ends below, so everything after
    // that test can use the client without checking it again.
    if (client) {
        const engine::Task<bool> signIn = RunRequest([games, token] {
            std::string message;  // the reason is not shown to the player
            return games->Authenticate(message, token);
        });
        authenticated = co_await signIn;
    }
    if (!authenticated) {
        engine::log::Error("[Login][Auth] Authenticate failed!");
        co_return nullptr;
    }
    const engine::Task<std::optional<std::string>> codeTask = credential->GetCredential();
    const std::optional<std::string> code = co_await codeTask;
    if (token.stop_requested()) co_return nullptr;

    std::optional<platform::cloud::CloudUser> user;
    try {
        // A missing code leaves the user empty and so ends in the same failure branch as a sign-in
        // that throws.
        if (code) {
            const engine::Task<platform::cloud::CloudUser> signIn =
                RunRequest([client, c = *code, token] { return client->SignInWithServerAuthCode(c, token); });
            user = co_await signIn;
        }
    } catch (const std::exception&) {
        user.reset();
    }
    if (!user) {
        engine::log::Error("[Login][Auth] SignIn failed!");
        co_return nullptr;
    }
    const std::string platformName = games->LocalUserName();
    // This part is outside the try: an exception from the update or the reload ends the task as
    // failed, and ProjectInitializer::WithTimeLimit logs it and turns it into a null user.
    if (user->displayName != platformName) {
        engine::log::Info("[Login][Auth] Update UserProfile");
        const engine::Task<platform::cloud::CloudUser> update =
            RunRequest([client, platformName, token] { return client->UpdateDisplayName(platformName, token); });
        co_await update;
        const engine::Task<platform::cloud::CloudUser> reload = RunRequest([client, token] { return client->ReloadUser(token); });
        // The reloaded user replaces the first one, so the returned info is built from the state
        // after the rename.
        user = co_await reload;
    }
    co_return std::make_shared<CloudUserInfo>(*user);
}

engine::Task<UserInfoPtr> CredentialManager::GuestLoginAsync(std::stop_token token) {
    if (token.stop_requested()) co_return nullptr;
    SetProvider(std::make_shared<GuestCredential>());
    const auto client = CloudServices::Client();
    if (!client) co_return nullptr;
    try {
        const engine::Task<platform::cloud::CloudUser> signIn =
            RunRequest([client, token] { return client->SignInAnonymously(token); });
        const platform::cloud::CloudUser user = co_await signIn;
        co_return std::make_shared<CloudUserInfo>(user);
    } catch (const std::exception&) {
        co_return nullptr;
    }
}

UserInfoPtr CredentialManager::GetDefaultUserInfo() {
    // The offline credential reports LoginProvider::None, which is what makes
    // ProjectInitializer::Run switch to offline mode.
    SetProvider(std::make_shared<OfflineCredential>());
    return std::make_shared<OfflineUser>();
}

void CredentialManager::LinkPlayerData() {
    // The provider is looked up at each call, so the link can be made before any sign-in and
    // follows later changes; until a credential exists the answer is None.
    PlayerSavesResource::PlayerDataLinks::SetCredentialProvider([] {
        const auto& credential = UserCredentialProvider();
        return credential ? credential->ProviderType() : LoginProvider::None;
    });
}
