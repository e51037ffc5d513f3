#pragma once
// The egg economy's tuning: prices by eggs already bought, and hatch times by rarity.

#include "game/shared/types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ConfigData::Remote {

struct EggPriceEntity {
    std::int32_t EggNumber = 0;
    std::int32_t Price = 0;

    friend bool operator==(const EggPriceEntity&, const EggPriceEntity&) = default;
};

struct EggPriceConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.EggPriceConfig";

    std::vector<EggPriceEntity> Values;
    bool _isSorted = false;  // set by the first GetPrice, which sorts Values; not stored

    // `eggNumber` is a position in the table sorted by EggNumber, clamped to its ends.
    // Throws std::out_of_range on an empty table.
    std::int32_t GetPrice(int eggNumber);
};

struct EggUnlockConfig {
    static constexpr std::string_view FullName = "ConfigData.Remote.EggUnlockConfig";

    std::int32_t BronzeEggTimeInSeconds = 28800;
    std::int32_t SilverEggTimeInSeconds = 57600;
    std::int32_t GoldEggTimeInSeconds = 86400;

    // Hatch time in seconds; std::out_of_range naming "type" for anything but Bronze, Silver, Gold.
    std::int32_t Get(EEggRarity type) const;
};

// Strict reading, as for the game tables: every key present and of its type.
void to_json(nlohmann::ordered_json& j, const EggPriceEntity& e);
void to_json(nlohmann::ordered_json& j, const EggPriceConfig& c);
void from_json(const nlohmann::ordered_json& j, EggPriceConfig& c);
void to_json(nlohmann::ordered_json& j, const EggUnlockConfig& c);
void from_json(const nlohmann::ordered_json& j, EggUnlockConfig& c);

}  // namespace ConfigData::Remote

namespace ConfigData {

// Egg and character rarities map onto each other by equal value.
struct ConfigExt {
    // std::out_of_range naming "eggRarity" / "charRarity" outside 0..3.
    static ECharacterRarity ToCharacterRarity(EEggRarity eggRarity);
    static EEggRarity ToEggRarity(ECharacterRarity charRarity);
};

}  // namespace ConfigData
