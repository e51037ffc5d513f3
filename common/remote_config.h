#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The six tuning tables served as remote configuration: their shape check and their initial texts.
namespace pt::common::remote_config {

// Whether `key` is one of the six remote configuration keys.
bool IsKnownKey(std::string_view key);

// None when the table is one the game can run on; otherwise a message naming the key,
// the row and the field at fault ("RunGameConfig98: Values[2].ItemChance: ...").
std::optional<std::string> Validate(std::string_view key, const nlohmann::json& table);

// The built-in table of `key` as a JSON text (the embedded tables, or a record's defaults).
std::string_view InitialText(std::string_view key);

}  // namespace pt::common::remote_config
