/*
 * Turns the built-in JSON texts into typed records. Each record method fetches its text from the
 * shared common code by remote key and parses it with the same strict readers that remote values
 * go through.
 */
#include "game/config/embed_configs.h"

#include "common/remote_config.h"
#include "game/shared/json_fields.h"

#include <string_view>

namespace ConfigData::Remote {

namespace {

// FullName serves as the label for parse errors. Nothing is caught here, so an unreadable built-in
// text throws to the caller.
template <typename T>
T ParseEmbedded(std::string_view text) {
    return json_fields::Parse(text, T::FullName).template get<T>();
}

}  // namespace

Games::RunGameConfig EmbedConfigs::RunGameConfig() { return ParseEmbedded<Games::RunGameConfig>(RunGameConfigText()); }
Games::StackGameConfig EmbedConfigs::StackGameConfig() { return ParseEmbedded<Games::StackGameConfig>(StackGameConfigText()); }
Games::FutureTwistGameConfig EmbedConfigs::FutureTwistGameConfig() {
    return ParseEmbedded<Games::FutureTwistGameConfig>(FutureTwistGameConfigText());
}
ConfigData::Remote::EggPriceConfig EmbedConfigs::EggPriceConfig() {
    // The full qualification is needed: inside this class, plain EggPriceConfig names the method,
    // not the record.
    return ParseEmbedded<ConfigData::Remote::EggPriceConfig>(EggPriceConfigText());
}

// The tables shipped with the game are the ones the server starts its remote configuration with:
// one copy, kept in common/.
std::string_view EmbedConfigs::RunGameConfigText() { return pt::common::remote_config::InitialText("RunGameConfig98"); }
// These key literals repeat the constants in ConfigManager, so renaming a key means changing both.
std::string_view EmbedConfigs::StackGameConfigText() {
    return pt::common::remote_config::InitialText("StackGameConfigNew");
}
std::string_view EmbedConfigs::FutureTwistGameConfigText() {
    return pt::common::remote_config::InitialText("FutureTwistConfigNew");
}
std::string_view EmbedConfigs::EggPriceConfigText() { return pt::common::remote_config::InitialText("EggPriceConfig"); }

}  // namespace ConfigData::Remote
