#pragma once

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

// Names both sides of the /v1 API agree on (server/API.md describes the API itself).
namespace pt::common::wire {

// Written as a value (or anywhere inside one), this object is replaced by the
// server's clock in Unix milliseconds before the value is stored.
inline constexpr std::string_view kServerTimeKey = "$serverTime";
nlohmann::json ServerTimePlaceholder();
bool IsServerTimePlaceholder(const nlohmann::json& value);

// The remote configuration keys, in the order the API lists them.
inline constexpr std::array<std::string_view, 6> kRemoteConfigKeys = {
    "RunGameConfig98", "StackGameConfigNew", "FutureTwistConfigNew",
    "EggPriceConfig",  "EggUnlockConfig",    "DefaultConfig",
};

// The mini-games that have a weekly table under "Scores/<game>".
inline constexpr std::array<std::string_view, 3> kScoreGames = {"StackJump", "Run", "FutureTwist"};

// Push message types a device can receive.
inline constexpr std::array<std::string_view, 3> kPushMessageTypes = {"send_event", "deleted_messages",
                                                                      "send_error"};

}  // namespace pt::common::wire
