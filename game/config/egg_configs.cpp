/*
 * Holds the lookups and JSON conversions of the egg price and hatch time records and of
 * DefaultConfig, plus the casts between the two rarity enums. The readers are strict: a missing
 * key or wrong type throws instead of leaving a default in place. Prices are sorted in place at
 * the first lookup, and reading a table from JSON clears that state again.
 */
#include "game/config/egg_configs.h"

#include "game/config/default_config.h"
#include "game/shared/json_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ConfigData::Remote {

using json_fields::Json;
using json_fields::RequireInt;

// The argument picks a row by position and is not matched against EggNumber. With rows numbered 1,
// 5 and 9, GetPrice(1) returns the price of row 5, GetPrice(-2) that of row 1 and GetPrice(7) that
// of row 9.
std::int32_t EggPriceConfig::GetPrice(int eggNumber) {
    // Without rows, `last` would be -1 and clamp would get an upper bound below its lower one,
    // which is undefined.
    if (Values.empty()) {
        throw std::out_of_range("GetPrice: the table has no rows");
    }
    if (!_isSorted) {
        // The stable sort keeps rows with equal EggNumber in table order, so each still holds a
        // predictable position.
        std::stable_sort(Values.begin(), Values.end(),
                         [](const EggPriceEntity& a, const EggPriceEntity& b) { return a.EggNumber < b.EggNumber; });
        _isSorted = true;
    }
    const int last = static_cast<int>(Values.size()) - 1;
    return Values[static_cast<std::size_t>(std::clamp(eggNumber, 0, last))].Price;
}

// None and values outside the enum leave the switch and reach the throw, so no caller gets a hatch
// time of zero by accident.
std::int32_t EggUnlockConfig::Get(EEggRarity type) const {
    switch (type) {
        case EEggRarity::Bronze: return BronzeEggTimeInSeconds;
        case EEggRarity::Silver: return SilverEggTimeInSeconds;
        case EEggRarity::Gold: return GoldEggTimeInSeconds;
        case EEggRarity::None: break;
    }
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'type')");
}

void to_json(Json& j, const EggPriceEntity& e) {
    j = Json::object();
    j["EggNumber"] = e.EggNumber;
    j["Price"] = e.Price;
}

// The sorted flag is left out. Rows are written in their current order, which is the sorted one
// once GetPrice has run.
void to_json(Json& j, const EggPriceConfig& c) {
    j = Json::object();
    j["Values"] = c.Values;
}

void from_json(const Json& j, EggPriceConfig& c) {
    constexpr std::string_view w = "EggPriceConfig";
    json_fields::RequireObject(j, w);
    const Json& values = json_fields::RequireArray(j, "Values", w);
    if (values.empty()) {
        throw json_fields::JsonFieldError(fmt::format("{}: key \"Values\" holds no rows", w));
    }
    // Starting from a fresh record drops old rows and sets _isSorted back to false, so the new
    // rows are sorted at the next GetPrice.
    c = EggPriceConfig{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The row's path goes into the error text, for example "EggPriceConfig.Values[2]" for the
        // third row.
        const std::string rw = fmt::format("{}.Values[{}]", w, i);
        const Json& row = json_fields::RequireObject(values[i], rw);
        c.Values.push_back({.EggNumber = RequireInt(row, "EggNumber", rw), .Price = RequireInt(row, "Price", rw)});
    }
}

void to_json(Json& j, const EggUnlockConfig& c) {
    j = Json::object();
    j["BronzeEggTimeInSeconds"] = c.BronzeEggTimeInSeconds;
    j["SilverEggTimeInSeconds"] = c.SilverEggTimeInSeconds;
    j["GoldEggTimeInSeconds"] = c.GoldEggTimeInSeconds;
}

void from_json(const Json& j, EggUnlockConfig& c) {
    constexpr std::string_view w = "EggUnlockConfig";
    json_fields::RequireObject(j, w);
    // All values are read before the assignment, so a failing key leaves `c` as it was.
    c = EggUnlockConfig{
        .BronzeEggTimeInSeconds = RequireInt(j, "BronzeEggTimeInSeconds", w),
        .SilverEggTimeInSeconds = RequireInt(j, "SilverEggTimeInSeconds", w),
        .GoldEggTimeInSeconds = RequireInt(j, "GoldEggTimeInSeconds", w),
    };
}

void to_json(Json& j, const DefaultConfig& c) {
    j = Json::object();
    j["SecondsOfReduceTheHatchTimeByAds"] = c.SecondsOfReduceTheHatchTimeByAds;
    j["SoftSlotPrice"] = c.SoftSlotPrice;
}

void from_json(const Json& j, DefaultConfig& c) {
    constexpr std::string_view w = "DefaultConfig";
    json_fields::RequireObject(j, w);
    c = DefaultConfig{
        .SecondsOfReduceTheHatchTimeByAds = RequireInt(j, "SecondsOfReduceTheHatchTimeByAds", w),
        .SoftSlotPrice = RequireInt(j, "SoftSlotPrice", w),
    };
}

}  // namespace ConfigData::Remote

namespace ConfigData {

// The range check comes first because a static_cast would pass any number through. A value of 2
// comes out as the other enum's 2, while 4 or -1 throws.
ECharacterRarity ConfigExt::ToCharacterRarity(EEggRarity eggRarity) {
    const auto v = static_cast<std::int32_t>(eggRarity);
    if (v < 0 || v > 3) {
        throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'eggRarity')");
    }
    return static_cast<ECharacterRarity>(v);
}

EEggRarity ConfigExt::ToEggRarity(ECharacterRarity charRarity) {
    const auto v = static_cast<std::int32_t>(charRarity);
    if (v < 0 || v > 3) {
        throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'charRarity')");
    }
    return static_cast<EEggRarity>(v);
}

}  // namespace ConfigData
