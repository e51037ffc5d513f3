/*
 * Builds the cloud services from the settings and shares them through one Services record per App.
 * Install creates the client and the games service, passes them to Set, then adds analytics and,
 * when online, push messaging; Set has to run first, because it clears those two. The accessors
 * read the record at each call and give null for a service that was not made. CloudSubsystem holds
 * back headless frames while requests are running and gives pending writes a short time to go out
 * at quit.
 */
#include "game/startup/cloud_services.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/subsystem.h"
#include "engine/storage/paths.h"
#include "engine/storage/settings.h"
#include "game/config/config_manager.h"
#include "game/saves/player_data_links.h"
#include "game/scores/score_manager.h"
#include "game/services/analytics_manager.h"
#include "game/startup/application_quit_utility.h"
#include "game/startup/credential_manager.h"
#include "platform/analytics/analytics_sink.h"
#include "platform/cloud/http_remote_config.h"
#include "platform/device/reachability.h"

#include <chrono>

namespace {

struct Services {
    CloudSettings settings;
    std::shared_ptr<platform::cloud::CloudClient> client;
    std::shared_ptr<platform::games::GamesService> games;
    std::shared_ptr<platform::analytics::AnalyticsSink> analytics;
    std::shared_ptr<platform::cloud::PushMessaging> push;
    bool offline = true;  // until a client is set
    engine::Subscription flushAnalyticsOnQuit;
};

Services& S() { return engine::App::Current().Local<Services>(); }

// The warning in Shutdown spells this out as "2 s"; change both together.
constexpr auto kQuitWriteWait = std::chrono::milliseconds(2000);
constexpr auto kHeadlessFrameWait = std::chrono::milliseconds(16);

class CloudSubsystem final : public engine::Subsystem {
public:
    explicit CloudSubsystem(bool headless) : _headless(headless) {}

    void PollEvents(engine::App& /*app*/) override {
        // With no request running the wait is skipped; otherwise a headless frame is held for up
        // to 16 ms, giving replies time to come in.
        if (_headless && platform::cloud::InFlight::Count() > 0) {
            platform::cloud::InFlight::WaitIdle(kHeadlessFrameWait);
        }
    }

    // The first call comes after the quit event, whose handlers started the last writes.
    void Shutdown(engine::App& /*app*/) override {
        if (const auto& push = CloudServices::Push()) push->Stop();  // a poll in progress must not hold the quit
        // Push is stopped before this guard, on each call. The wait for writes happens once, so a
        // later call cannot add another 2 s to the quit.
        if (_waited || !CloudServices::Client()) return;
        _waited = true;
        const auto& client = CloudServices::Client();
        if (client->PendingWrites() == 0) return;
        if (client->WaitForWrites(kQuitWriteWait)) {
            engine::log::Info("[Cloud] Pending writes sent before quitting");
        } else {
            engine::log::Warning("[Cloud] {} cloud writes still pending after 2 s; they are sent on the next start",
                                 client->PendingWrites());
        }
    }

private:
    bool _headless;
    bool _waited = false;
};

}  // namespace

void CloudServices::Set(const CloudSettings& settings, std::shared_ptr<platform::cloud::CloudClient> client,
                        std::shared_ptr<platform::games::GamesService> games) {
    // The remote config and the offline flag both need client before it is moved into the record
    // below, which leaves it null.
    if (client) {
        ConfigData::ConfigManager::SetRemoteConfig(std::make_shared<platform::cloud::HttpRemoteConfig>(client));
    }
    Services& s = S();
    s.offline = !client;
    s.settings = settings;
    s.client = std::move(client);
    s.games = std::move(games);
    // Analytics and push made for an earlier client must not stay in the record beside the new
    // one; Install adds fresh ones after this.
    s.analytics.reset();
    s.push.reset();
    platform::device::Reachability::SetServerUrl(settings.serverUrl);
}

const CloudSettings& CloudServices::Settings() { return S().settings; }
const std::shared_ptr<platform::cloud::CloudClient>& CloudServices::Client() { return S().client; }
const std::shared_ptr<platform::games::GamesService>& CloudServices::Games() { return S().games; }
const std::shared_ptr<platform::cloud::PushMessaging>& CloudServices::Push() { return S().push; }
bool CloudServices::Offline() { return S().offline; }

void CloudServices::InstallAnalytics(const std::shared_ptr<platform::cloud::CloudClient>& client) {
    using platform::analytics::AnalyticsSink;
    // The sink asks from its own thread; a weak handle, so the sink never keeps the client alive.
    std::weak_ptr<platform::cloud::CloudClient> weak = client;
    // Gives no session when the client is gone or has no token. The token is asked for at each
    // call, so a changed one is picked up.
    auto session = [weak]() -> std::optional<platform::analytics::AnalyticsSession> {
        const auto cloud = weak.lock();
        if (!cloud) return std::nullopt;
        auto token = cloud->AccessToken();
        if (!token) return std::nullopt;
        return platform::analytics::AnalyticsSession{cloud->ServerUrl(), std::move(*token)};
    };
    auto sink = std::make_shared<AnalyticsSink>(
        AnalyticsSink::Options{.file = AnalyticsSink::DefaultFile(), .session = std::move(session)});
    S().analytics = sink;
    AnalyticsManager::SetService(sink);
    // Going to the background is the last chance a phone gives to send what is waiting.
    S().flushAnalyticsOnQuit = ApplicationQuitUtility::OnApplicationQuitEvent().Add([] { SessionBegan(); });
}

void CloudServices::SessionBegan() {
    // This is also the quit handler. The sink is looked up at the time of the call, so after Set
    // has cleared it nothing is flushed.
    if (S().analytics) S().analytics->Flush();
}

void CloudServices::Install(engine::App& app) {
    using engine::Settings;
    // Filled by position: the values must stay in the order of the CloudSettings fields.
    CloudSettings settings{Settings::GetString("serverUrl", "http://127.0.0.1:8787"),
                           Settings::GetString("cloudProjectId", "pockettrio-local"),
                           Settings::GetString("leaderboardAllTimeId", "alltime_sum"), Settings::GetString("gamesAccountName")};
    const auto data = engine::Paths::DataDir();
    std::shared_ptr<platform::cloud::CloudClient> client;
    std::shared_ptr<platform::games::GamesService> games;
    try {
        client = std::make_shared<platform::cloud::CloudClient>(
            platform::cloud::CloudClientOptions{.serverUrl = settings.serverUrl, .guestSessionFile = data / "GuestSession"});
        games = std::make_shared<platform::games::GamesService>(platform::games::GamesServiceOptions{
            .serverUrl = settings.serverUrl, .accountName = settings.gamesAccountName, .secretFile = data / "GamesAccount"});
    } catch (const std::invalid_argument& e) {
        engine::log::Error("[Cloud] {}; playing offline", e.what());
        // The games service may have thrown after the client was made. Dropping both keeps them a
        // pair, so the code below sees either two services or none.
        client.reset();
        games.reset();
    }
    Set(settings, client, games);
    InstallAnalytics(client);
    // The offline option counts even when a client exists, so the flag that Set derived from the
    // client alone is overwritten: with the option on and a working client it goes from false to
    // true.
    const bool offline = app.Options().offline || !client;
    S().offline = offline;
    platform::device::Reachability::SetForcedOffline(offline);
    if (!offline) {
        // The device is kept, so the operator's address for it outlives a restart.
        // Signed in, the device is registered with the player's idToken: the operator sees it as theirs.
        auto signedIn = [client]() -> std::optional<platform::cloud::PushUser> {
            // This callback holds the client strongly, unlike the analytics session, so the client
            // lives at least as long as the callback does.
            const std::optional<platform::cloud::CloudUser> user = client->CurrentUser();
            std::optional<std::string> token = client->AccessToken();
            // User and token are only useful together; with either missing the answer is that
            // nobody is signed in.
            if (!user || !token) return std::nullopt;
            return platform::cloud::PushUser{user->userId, std::move(*token)};
        };
        // Made only when online. Otherwise Push() stays null, which is why Shutdown tests it.
        S().push = std::make_shared<platform::cloud::PushMessaging>(platform::cloud::PushMessagingOptions{
            .serverUrl = settings.serverUrl, .deviceFile = data / "PushDevice", .signedInUser = std::move(signedIn)});
    }
    CredentialManager::LinkPlayerData();
    ScoreManager::LinkPlayerData();
    app.AddSubsystem(std::make_unique<CloudSubsystem>(app.Options().headless));
}
