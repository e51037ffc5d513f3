/*
 * Supplies six tuning records, choosing for each between a remote value and a local copy.
 * Initialise fetches and activates the remote values, then raises a flag; PullConfig looks at that
 * flag when a getter first needs its record, and Cached keeps the result in the State of the
 * current App. Order matters: a record read before Initialise has finished is built from the local
 * copy and is not rebuilt afterwards.
 */
#include "game/config/config_manager.h"

#include "common/remote_config.h"

#include "game/config/embed_configs.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/record_recovery.h"
#include "game/shared/json_fields.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace ConfigData {

namespace {

using Utils::DataProvider::IDataProvider;

struct State {
    std::optional<Remote::EggPriceConfig> eggPriceConfig;
    std::optional<Remote::EggUnlockConfig> eggUnlockConfig;
    std::optional<Remote::Games::RunGameConfig> runGameConfig;
    std::optional<Remote::Games::StackGameConfig> stackGameConfig;
    std::optional<Remote::Games::FutureTwistGameConfig> futureTwistConfig;
    std::optional<Remote::DefaultConfig> defaultConfig;
    // Made at first use rather than at load, so that --data-dir and the pass phrase apply.
    std::unique_ptr<IDataProvider> dataProvider;
    std::shared_ptr<platform::cloud::IRemoteConfig> remoteConfig;
    // Atomic because Initialise may run on another thread than the record reads.
    std::atomic<bool> isInitialized{false};
};

// One per App: a new App reads its configs afresh.
State& S() { return engine::App::Current().Local<State>(); }

IDataProvider& DataProvider() {
    State& s = S();
    if (!s.dataProvider) {
        s.dataProvider = std::make_unique<Utils::DataProvider::Local::LocalDataProvider>(
            std::make_unique<Utils::DataProvider::Local::EncryptedDataWriter>());
    }
    return *s.dataProvider;
}

// Runs make only while the slot is empty. If make throws, the slot stays empty and the next read
// tries again; once filled, the returned reference stays good as long as the State does.
template <typename T, typename Make>
T& Cached(std::optional<T>& slot, Make make) {
    if (!slot) {
        slot.emplace(make());
    }
    return *slot;
}

}  // namespace

// A usable remote value is returned without being saved, so the local copy does not take on remote
// numbers here.
template <typename T>
T ConfigManager::PullConfig(std::string_view configKey, const T& defaultConfig) {
    State& s = S();
    if (s.isInitialized && s.remoteConfig) {
        // A remote table with a hole in it must not reach the games: keep to the local copy instead.
        const std::optional<std::string> text = s.remoteConfig->GetString(configKey);
        if (!text) {
            engine::log::Error("[Config] Remote configuration has no value for {}; using the local copy", configKey);
        } else {
            try {
                const auto table = json_fields::Parse(*text, configKey);
                // Conversion comes before validation, so a game table with a missing key or a
                // wrong type ends in the catch below, while a readable value that breaks a rule is
                // reported by Validate.
                T config = table.template get<T>();
                // Well-formed is not enough: a chance above 1 or a fifth obstacle lane would break a game.
                if (const auto fault = pt::common::remote_config::Validate(configKey, table)) {
                    engine::log::Error("[Config] Remote value of {} cannot be used ({}); using the local copy", configKey,
                                       *fault);
                } else {
                    return config;
                }
            } catch (const json_fields::JsonFieldError& e) {
                engine::log::Error("[Config] Remote value of {} cannot be read ({}); using the local copy", configKey, e.what());
            }
        }
    }
    IDataProvider& provider = DataProvider();
    // The default is written only when no copy exists, so a copy saved earlier wins over a
    // built-in table that has changed since.
    if (!provider.ModelExist<T>()) {
        provider.SaveModel(defaultConfig);
    }
    return Utils::DataProvider::ReadOrReplaceDamaged(provider, defaultConfig);
}

// The built-in table is parsed as an argument of PullConfig, so the first read pays for it even
// when the remote value is then used.
Remote::Games::RunGameConfig& ConfigManager::RunGameConfig() {
    return Cached(S().runGameConfig, [] { return PullConfig(RunGameConfigKey, Remote::EmbedConfigs::RunGameConfig()); });
}

Remote::Games::StackGameConfig& ConfigManager::StackGameConfig() {
    return Cached(S().stackGameConfig, [] { return PullConfig(StackGameConfigKey, Remote::EmbedConfigs::StackGameConfig()); });
}

Remote::Games::FutureTwistGameConfig& ConfigManager::FutureTwistConfig() {
    return Cached(S().futureTwistConfig,
                  [] { return PullConfig(FutureTwistConfigKey, Remote::EmbedConfigs::FutureTwistGameConfig()); });
}

Remote::EggPriceConfig& ConfigManager::EggPriceConfig() {
    return Cached(S().eggPriceConfig, [] { return PullConfig(EggPriceConfigKey, Remote::EmbedConfigs::EggPriceConfig()); });
}

Remote::EggUnlockConfig& ConfigManager::EggUnlockConfig() {
    return Cached(S().eggUnlockConfig, [] { return PullConfig(EggUnlockConfigKey, Remote::EggUnlockConfig{}); });
}

Remote::DefaultConfig& ConfigManager::DefaultConfig() {
    return Cached(S().defaultConfig, [] { return PullConfig(DefaultConfigKey, Remote::DefaultConfig{}); });
}

engine::Task<bool> ConfigManager::Initialise(int timeoutMilliSec, std::stop_token token) {
    State& s = S();
    if (s.isInitialized) {
        co_return true;
    }
    // Checked after the flag above: a stopped token does not undo values that are already active.
    if (token.stop_requested()) {
        s.isInitialized = false;
        co_return true;
    }
    // This copy of the pointer keeps the service alive across the awaits even if SetRemoteConfig
    // replaces it meanwhile.
    const std::shared_ptr<platform::cloud::IRemoteConfig> remote = s.remoteConfig;
    if (!remote) {
        engine::log::Warning("[Login][Config] No remote configuration service");
        co_return false;
    }
    const engine::Task<void> fetch = remote->FetchAsync(std::chrono::milliseconds{0});
    const engine::Task<void> limit = engine::Delay(timeoutMilliSec, token);
    if (co_await engine::WhenAny(fetch, limit) == 1) {
        // The fetch runs on, but what it brings is never activated by this attempt.
        engine::log::Info("[Login][Config] Timeout!");
        co_return false;
    }
    // The fetch can also end first by failing or being canceled, and then there is nothing new to
    // activate.
    if (fetch.Status() != engine::TaskStatus::Succeeded) {
        co_return false;
    }
    co_await remote->ActivateAsync();
    // Set last, so that PullConfig keeps to the local copies while activation is pending or if it
    // throws.
    s.isInitialized = true;
    co_return true;
}

void ConfigManager::SetRemoteConfig(std::shared_ptr<platform::cloud::IRemoteConfig> remoteConfig) {
    S().remoteConfig = std::move(remoteConfig);
}

bool ConfigManager::IsInitialized() { return S().isInitialized; }


}  // namespace ConfigData
