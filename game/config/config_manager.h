#pragma once
// The single source of the six tuning records. Start-up fetches the remote configuration under a
// time limit; each record is then made once, at its first read, from the remote value of its key
// when that fetch succeeded, otherwise from its encrypted local copy (made from the built-in table,
// or the record's defaults, the first time it is needed). The record then stays for the App.
//
// Main thread only for the record reads; Initialise may be started anywhere.

#include "game/config/default_config.h"
#include "game/config/egg_configs.h"
#include "game/config/game_configs.h"

#include "engine/core/task.h"
#include "platform/cloud/remote_config.h"

#include <memory>
#include <stop_token>
#include <string_view>

namespace ConfigData {

class ConfigManager {
public:
    ConfigManager() = delete;

    // Remote keys of the records.
    static constexpr std::string_view RunGameConfigKey = "RunGameConfig98";
    static constexpr std::string_view StackGameConfigKey = "StackGameConfigNew";
    static constexpr std::string_view FutureTwistConfigKey = "FutureTwistConfigNew";
    static constexpr std::string_view EggPriceConfigKey = "EggPriceConfig";
    static constexpr std::string_view EggUnlockConfigKey = "EggUnlockConfig";
    static constexpr std::string_view DefaultConfigKey = "DefaultConfig";

    // The same object on every call. Lookups sort a table in place, hence not const.
    static Remote::Games::RunGameConfig& RunGameConfig();
    static Remote::Games::StackGameConfig& StackGameConfig();
    static Remote::Games::FutureTwistGameConfig& FutureTwistConfig();
    static Remote::EggPriceConfig& EggPriceConfig();
    static Remote::EggUnlockConfig& EggUnlockConfig();
    static Remote::DefaultConfig& DefaultConfig();

    // Fetches (never from cache) and activates the remote values. True once they are active, or
    // when `token` is already stopped (the caller is offline; records then come from the local
    // copies). False on time-out ("[Login][Config] Timeout!"), on a failed or canceled fetch and
    // when no service is set. An error of the activation faults the task.
    static engine::Task<bool> Initialise(int timeoutMilliSec, std::stop_token token);

    // The remote configuration service; start-up sets it before the first Initialise.
    static void SetRemoteConfig(std::shared_ptr<platform::cloud::IRemoteConfig> remoteConfig);
    static bool IsInitialized();

private:
    template <typename T>
    static T PullConfig(std::string_view configKey, const T& defaultConfig);
};

}  // namespace ConfigData
