/*
 * Takes the game from launch to ready: it picks online or offline, signs in, loads config and
 * saves together, then loads scores, and finally preloads sounds and runs the caller's closing
 * routines. Run drives the steps in order, and each step reports failure through its result, so
 * Run alone decides what happens next. An online pass that fails is repeated once in offline mode,
 * which asks nothing of the cloud. The node destroys itself at the end, so state that must outlast
 * it, the time limits and the quit subscription, is kept in the App.
 */
#include "game/startup/project_initializer.h"

#include "engine/core/app.h"
#include "engine/core/instance_slot.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/single_instance.h"
#include "game/audio/audio_library.h"
#include "game/config/config_manager.h"
#include "game/localisation/locale_service.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/user_eggs_manager.h"
#include "game/saves/cloud_saves_resource.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/saves/user_data_migration.h"
#include "game/scores/score_manager.h"
#include "game/services/local_notifications_runner.h"
#include "game/startup/application_quit_utility.h"
#include "game/startup/cloud_services.h"
#include "game/startup/connection_worker.h"
#include "game/startup/credential_manager.h"
#include "platform/device/reachability.h"

#include <cstdlib>

using PlayerSavesResource::CloudSavesResource;
using PlayerSavesResource::PersistenceSavesResource;
using PlayerSavesResource::PlayerData;
using PlayerSavesResource::UserDataManager;
using UserPtr = std::shared_ptr<const IUserInfo>;

namespace {

// Errors of a step are logged with its tag and end the step with its failure value.
void LogStepError(std::string_view tag, const std::exception_ptr& error) {
    // Rethrowing is how the stored exception's type is recovered, so the pointer must hold one.
    // The specific types stand before std::exception to get their own tags.
    try {
        std::rethrow_exception(error);
    } catch (const engine::CombinedError& e) {
        engine::log::Error("[AggregateException][{}] {}", tag, e.what());
    } catch (const engine::TaskCanceled& e) {
        engine::log::Error("[OperationCanceledException][{}] {}", tag, e.what());
    } catch (const std::exception& e) {
        engine::log::Error("[Exception][{}] {}", tag, e.what());
    }
}

// Start-up's own state in the App: the limits in use, and the hook that sends the player's changed
// scores whenever the app goes to the background (held for the App, not the initializer, which goes).
struct StartupState {
    LoginTimeLimits limits;
    engine::Subscription sendChangedDataOnQuit;
};

StartupState& State() { return engine::App::Current().Local<StartupState>(); }

}  // namespace

void ProjectInitializer::SetTimeLimits(const LoginTimeLimits& limits) { State().limits = limits; }
const LoginTimeLimits& ProjectInitializer::Limits() { return State().limits; }

void ProjectInitializer::Awake() { engine::ClaimSingleInstance(*this, engine::InstanceSlot<ProjectInitializer>()); }

void ProjectInitializer::Initialize(RoutineFactory closeLoadingPopup, RoutineFactory onComplete) {
    // Both hooks are stored before Run starts because PostInitialisation calls them at its end.
    // Either may be empty. Nothing waits for Run's task, so the caller learns of completion only
    // through these hooks.
    _loadingPopup = std::move(closeLoadingPopup);
    _onComplete = std::move(onComplete);
    static_cast<void>(Run());
}

void ProjectInitializer::Dispose() { engine::Destroy(GetNode()); }

void ProjectInitializer::SetProgress(int value) {
    if (_progressBar) _progressBar->SetProgress(value);
}

engine::Task<void> ProjectInitializer::Run() {
    // The node can be destroyed during any wait. This reference is tested after each one, before a
    // member is touched; a new wait in this function needs the same test.
    const engine::Ref<ProjectInitializer> self(*this);
    if (_progressBar) _progressBar->Show();
    SetProgress(20);
    if (_postInitialisation) StopRoutine(std::exchange(_postInitialisation, {}));
    // There is one stop source for the whole run, not one for each pass. Once a failed pass has
    // stopped it, the token stays stopped for the offline pass too.
    _cancellation = std::stop_source{};
    const std::stop_token token = _cancellation.get_token();
    const engine::Task<StartupMode> firstMode = FirstMode(token);
    StartupMode mode = co_await firstMode;
    if (!self) co_return;
    bool initialised = false;
    // At most two passes. An offline pass always gets through: config reports true, an empty
    // database is accepted and scores are skipped. A start that fails online at the config step
    // therefore shows 20, 33, 66, 33, 66, 100.
    while (!initialised) {
        const engine::Task<UserPtr> signIn = Authenticate(3, mode, token);
        const UserPtr user = co_await signIn;
        if (!self) co_return;
        // The credential is not null here, since each way Authenticate can return a user has set
        // one first.
        const LoginProvider provider = CredentialManager::UserCredentialProvider()->ProviderType();
        // No account signed in: nothing in the cloud is the player's.
        if (provider == LoginProvider::None) mode = StartupMode::Offline;
        engine::log::Info("[Login][Auth] ID: {} provider: {}", user->UserId(), ToString(provider));
        SetProgress(33);
        // Must come before InitDatabase, which takes the user id for the cloud saves from
        // UserDataManager.
        UserDataManager::Initialize(user);

        const engine::Task<bool> config = InitConfig(3, mode, token);
        const engine::Task<std::optional<platform::cloud::DatabaseReference>> database =
            InitDatabase(3, CloudServices::Settings().cloudProjectId, provider, mode, token);
        // Config and database do not depend on each other, so they run side by side and the wait
        // is as long as the slower one. Both tasks are kept by name because their results are read
        // below.
        const engine::Task<void> both = engine::WhenAll(config, database);
        co_await both;
        if (!self) co_return;
        SetProgress(66);
        // An empty database result means failure only online; offline it is the normal answer. If
        // config failed although the cloud saves had opened, the next pass calls
        // PlayerData::Initialise again with the local ones.
        if (!config.Result() || (!database.Result() && mode == StartupMode::Online)) {
            _cancellation.request_stop();  // what still runs of this attempt gives up
            // The offline pass works with the stopped token because its branches return before
            // they use it. An offline step that waited on this token would be cancelled.
            mode = StartupMode::Offline;
            continue;
        }
        // Scores live in the cloud database, so an offline start leaves them out.
        if (database.Result()) {
            const engine::Task<bool> scoresTask = InitScoreManager(3, *database.Result(), token);
            const bool scores = co_await scoresTask;
            if (!self) co_return;
            if (!scores) {
                _cancellation.request_stop();
                mode = StartupMode::Offline;
                continue;
            }
        }
        initialised = true;
    }
    SetLanguage();
    UserEggsManager::Initialise();
    CharacterContainerManager::Initialise();
    LocalNotifications::LocalNotificationsRunner::Start();
    // The id is kept so that a later Run can stop this routine before starting over.
    _postInitialisation = StartRoutine(PostInitialisation());
    CloudServices::SessionBegan();
    engine::log::Info("[Login] Complete!");
    SetProgress(100);
}

engine::Task<StartupMode> ProjectInitializer::FirstMode(std::stop_token token) {
    ConnectionWorker* worker = ConnectionWorker::Instance();
    // Each wait is a statement of its own on a named task (g++ 12: see engine/core/routine.h).
    bool reachable = platform::device::Reachability::IsNetworkConnected();
    // The check runs even when --offline has decided already, so a seeded run spends the frames of a
    // start without a network, as it always has.
    if (worker != nullptr) {
        const engine::Task<bool> ping = worker->PingAsync(token);
        // The worker's answer replaces the single look above, which counts only when no worker
        // exists. The worker tries up to three times, so a network that comes up within about 300
        // ms still gives an online start.
        reachable = co_await ping;
    }
    co_return CloudServices::Offline() || !reachable ? StartupMode::Offline : StartupMode::Online;
}

// Never returns null, which Run relies on when it logs the user id. Each attempt tries the
// platform first and then the guest, so three attempts make up to six sign-ins before the offline
// user is used.
engine::Task<UserPtr> ProjectInitializer::Authenticate(int attempts, StartupMode mode, std::stop_token token) {
    if (mode == StartupMode::Offline) co_return CredentialManager::GetDefaultUserInfo();
    for (int i = 1; i <= attempts; ++i) {
        engine::log::Info("[Login][Auth] Attempt: {}", i);
        const engine::Task<UserPtr> platform =
            WithTimeLimit(CredentialManager::SocialLoginAsync(token), Limits().platform, "Platform", token);
        UserPtr user = co_await platform;
        if (user) co_return user;
        // A null user can also mean that the run was stopped; this test keeps a stopped run from
        // starting the next sign-in.
        if (token.stop_requested()) co_return CredentialManager::GetDefaultUserInfo();
        const engine::Task<UserPtr> guest =
            WithTimeLimit(CredentialManager::GuestLoginAsync(token), Limits().guest, "Guest", token);
        user = co_await guest;
        if (user) co_return user;
        if (token.stop_requested()) co_return CredentialManager::GetDefaultUserInfo();
    }
    co_return CredentialManager::GetDefaultUserInfo();
}

engine::Task<UserPtr> ProjectInitializer::WithTimeLimit(engine::Task<UserPtr> signIn, int timeoutMs, std::string tag,
                                                        std::stop_token token) {
    const engine::Task<void> delay = engine::Delay(timeoutMs, token);
    // Races the sign-in against a timer. The sign-in is looked at first, so one that has finished
    // counts even if the timer has run out as well.
    const engine::Task<std::size_t> first = engine::WhenAny(signIn, delay);
    co_await first;
    if (!signIn.IsDone()) {
        // The timer ends in two ways: cancelled means the token was stopped, and otherwise the
        // time is up. Both give null, but the log tells them apart.
        if (delay.Status() == engine::TaskStatus::Canceled) {
            LogStepError(tag, delay.Error());
        } else {
            engine::log::Error("[Login][Auth][{}] Timeout!", tag);
        }
        co_return nullptr;  // the sign-in runs on; its result is not used
    }
    // Exceptions inside a sign-in end here and become a null user, so for Authenticate they are
    // the same as a refused sign-in.
    if (signIn.Status() != engine::TaskStatus::Succeeded) {
        LogStepError(tag, signIn.Error());
        co_return nullptr;
    }
    co_return signIn.Result();
}

engine::Task<bool> ProjectInitializer::InitConfig(int attempts, StartupMode mode, std::stop_token token) {
    if (mode == StartupMode::Offline) {
        engine::log::Info("[Login][Config] Complete! Offline");
        // Offline must count as success: a false here would send Run round its loop again without
        // end.
        co_return true;
    }
    try {
        // Only a false result is tried again. An exception leaves the loop and fails the step at
        // once, unlike in InitScoreManager, where it costs a single attempt.
        for (int i = 1; i <= attempts; ++i) {
            engine::log::Info("[Login][Config] Attempt: {}", i);
            const engine::Task<bool> fetch = ConfigData::ConfigManager::Initialise(Limits().config, token);
            const bool fetched = co_await fetch;
            if (fetched) {
                engine::log::Info("[Login][Config] Complete!");
                co_return true;
            }
        }
    } catch (...) {
        LogStepError("Config", std::current_exception());
        co_return false;
    }
    engine::log::Error("[Login][Config] Failed");
    co_return false;
}

engine::Task<std::optional<platform::cloud::DatabaseReference>> ProjectInitializer::InitDatabase(
    int attempts, std::string instanceName, LoginProvider provider, StartupMode mode, std::stop_token token) {
    try {
        engine::log::Info("[Login][Database] Provider {}", ToString(provider));
        // The migration and the local saves come before the split by mode because both need them:
        // offline they are the player's data, online they are handed to the cloud saves and
        // reconciled with them.
        PlayerSavesResource::UserDataMigration().RunMigration();
        auto local = std::make_shared<PersistenceSavesResource>();
        local->Initialise();
        if (mode == StartupMode::Offline) {
            PlayerData::Initialise(local);
            engine::log::Info("[Login][Database] Complete! Offline");
            co_return std::nullopt;
        }
        // One server holds one database: the project id names it in the log only.
        const platform::cloud::DatabaseReference root(CloudServices::Client());
        engine::log::Info("[Login][Database] Opening {}", instanceName);
        auto cloud = std::make_shared<CloudSavesResource>(UserDataManager::UserId(), root, local);
        std::shared_ptr<PlayerSavesResource::CurrencyData> record;
        for (int i = 1; i <= attempts && !record; ++i) {
            const engine::Task<std::shared_ptr<PlayerSavesResource::CurrencyData>> read =
                cloud->Initialize(Limits().database, token);
            record = co_await read;
            // A record that arrives after the stop is dropped, so an abandoned attempt does not
            // reach Reconcile or make the cloud saves the player's data.
            if (token.stop_requested()) co_return std::nullopt;
        }
        if (!record) {
            engine::log::Error("[Login][Database] Failed");
            co_return std::nullopt;
        }
        // Local and cloud are reconciled before PlayerData is given the cloud saves, so the game
        // does not start from data that has yet to be merged.
        CloudSavesResource::Reconcile(*local, *cloud, record, provider);
        PlayerData::Initialise(cloud);
        engine::log::Info("[Login][Database] Provider {} Complete!", ToString(provider));
        co_return root;
    } catch (...) {
        LogStepError("Database", std::current_exception());
        co_return std::nullopt;
    }
}

engine::Task<bool> ProjectInitializer::InitScoreManager(int attempts, platform::cloud::DatabaseReference reference,
                                                        std::stop_token token) {
    for (int i = 1; i <= attempts && !token.stop_requested(); ++i) {
        engine::log::Info("[Login][Leaderboard] Attempt {}", i);
        bool loaded = false;
        // The try is inside the loop, so an exception is logged and leaves loaded false, and the
        // next attempt still runs. With three attempts, two may throw and the third can succeed.
        try {
            const engine::Task<bool> load = ScoreManager::Initialise(reference, Limits().leaderboard, token);
            loaded = co_await load;
        } catch (...) {
            LogStepError("Score", std::current_exception());
        }
        if (loaded) {
            engine::log::Info("[Login][Leaderboard] Complete!");
            // Subscribed only once scores have loaded, so a failed load adds no sending at quit.
            // The callback captures nothing and does not need this initializer, which is destroyed
            // when start-up ends.
            State().sendChangedDataOnQuit =
                ApplicationQuitUtility::OnApplicationQuitEvent().Add([] { ScoreManager::SendChangedData(); });
            co_return true;
        }
    }
    engine::log::Error("[Login][Leaderboard] Failed");
    co_return false;
}

ELanguage ProjectInitializer::Language() {
    const ELanguage language = Localisation::LocalizationManager::SelectedLanguage();
    // Sounds need a definite language, so an unset choice falls back to English.
    return language == ELanguage::None ? ELanguage::English : language;
}

void ProjectInitializer::SetLanguage() { Localisation::LocaleService::SetStartLanguage(); }

engine::Routine ProjectInitializer::PreloadSounds() {
    const engine::Routine preload = Audio::AudioLibrary::Preload(Language());
    co_await preload;
}

// The order matters: sounds are loaded before the completion hook runs, and the popup closes only
// after that hook has finished. Dispose is last because it destroys the node that owns this
// component and both hooks.
engine::Routine ProjectInitializer::PostInitialisation() {
    const engine::Routine sounds = PreloadSounds();
    co_await sounds;
    if (_onComplete) {
        const engine::Routine complete = _onComplete();
        co_await complete;
    }
    if (_loadingPopup) {
        const engine::Routine close = _loadingPopup();
        co_await close;
    }
    Dispose();
}

// The defaults are written in two places, and this stops the build when they differ: changing the
// guest limit in LoginTimeLimits alone fails here until LoginGuestTimeoutMilliSec matches.
static_assert(LoginTimeLimits{}.guest == ProjectInitializer::LoginGuestTimeoutMilliSec &&
                  LoginTimeLimits{}.platform == ProjectInitializer::LoginPlatformTimeoutMilliSec &&
                  LoginTimeLimits{}.config == ProjectInitializer::ConfigTimeoutMilliSec &&
                  LoginTimeLimits{}.database == ProjectInitializer::DatabaseTimeoutMilliSec &&
                  LoginTimeLimits{}.leaderboard == ProjectInitializer::LeaderboardTimeoutMilliSec,
              "the default limits are the sequence's own constants");
