#pragma once
// Economy constants that are not tables.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace ConfigData::Remote {

struct DefaultConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.DefaultConfig";

    std::int32_t SecondsOfReduceTheHatchTimeByAds = 3600;  // taken off a hatching egg per watched video
    std::int32_t SoftSlotPrice = 1000;                     // coins to open the coin-locked slot
};

void to_json(nlohmann::ordered_json& j, const DefaultConfig& c);
void from_json(const nlohmann::ordered_json& j, DefaultConfig& c);

}  // namespace ConfigData::Remote
