#pragma once
// The login sequence, from the first frame to the main menu: sign-in, then remote configuration
// and the save data together, then scores. Every cloud step has 3 attempts with its own time
// limit; any failure cancels the run and reruns it in the offline mode, so start-up always
// completes. The mode is explicit: offline from the start (--offline, no cloud client, or no
// network), when sign-in ends with no account, or after a failed step; offline, no step asks the
// cloud. Then the language is set, the completion routine runs (it loads "MainScene"), the loading
// cover closes and the initializer goes. Progress: 20 at start, 33 after sign-in, 66 after
// configuration and data, 100 at the end.

#include "game/shared/types.h"
#include "game/shared/user_info.h"
#include "game/startup/loading_bar.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "platform/cloud/cloud_client.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

// How start-up reaches the player's data: through the cloud, or from this device alone.
enum class StartupMode { Online, Offline };

// The time limit of each cloud step, in milliseconds of the frame clock.
struct LoginTimeLimits {
    int guest = 30000;
    int platform = 120000;
    int config = 30000;
    int database = 30000;
    int leaderboard = 30000;
};

class ProjectInitializer final : public engine::Component {
public:
    static constexpr int LoginGuestTimeoutMilliSec = 30000;
    static constexpr int LoginPlatformTimeoutMilliSec = 120000;
    static constexpr int ConfigTimeoutMilliSec = 30000;
    static constexpr int DatabaseTimeoutMilliSec = 30000;
    static constexpr int LeaderboardTimeoutMilliSec = 30000;

    // The limits in use; tests shorten them so that a step that hangs runs out quickly.
    static void SetTimeLimits(const LoginTimeLimits& limits);

    using RoutineFactory = std::function<engine::Routine()>;

    explicit ProjectInitializer(engine::Ref<LoadingBar> progressBar) : _progressBar(std::move(progressBar)) {}

    // Starts the sequence; reports nothing back. `closeLoadingPopup` closes the cover shown during
    // start-up; `onComplete` runs after a successful login (either may be empty).
    void Initialize(RoutineFactory closeLoadingPopup, RoutineFactory onComplete);
    void Dispose();

    void Awake() override;

    // The language start-up chose (LocalizationManager's); English until then.
    static ELanguage Language();

private:
    engine::Task<void> Run();
    // Offline for --offline, without a cloud client, or when the device has no network.
    engine::Task<StartupMode> FirstMode(std::stop_token token);
    engine::Task<std::shared_ptr<const IUserInfo>> Authenticate(int attempts, StartupMode mode, std::stop_token token);
    engine::Task<std::shared_ptr<const IUserInfo>> WithTimeLimit(engine::Task<std::shared_ptr<const IUserInfo>> signIn,
                                                                 int timeoutMs, std::string tag, std::stop_token token);
    engine::Task<bool> InitConfig(int attempts, StartupMode mode, std::stop_token token);
    engine::Task<std::optional<platform::cloud::DatabaseReference>> InitDatabase(int attempts, std::string instanceName,
                                                                                 LoginProvider provider, StartupMode mode,
                                                                                 std::stop_token token);
    engine::Task<bool> InitScoreManager(int attempts, platform::cloud::DatabaseReference reference, std::stop_token token);
    engine::Routine PostInitialisation();
    void SetProgress(int value);
    static void SetLanguage();
    static engine::Routine PreloadSounds();

    static const LoginTimeLimits& Limits();

    engine::Ref<LoadingBar> _progressBar;
    RoutineFactory _loadingPopup;
    RoutineFactory _onComplete;
    engine::RoutineId _postInitialisation;
    std::stop_source _cancellation;  // shared by every step of one run
};
