#pragma once
// Texts of durations and coin amounts for labels.

#include "game/shared/types.h"

#include <cstdint>
#include <string>
#include <string_view>

class StringHelper {
public:
    StringHelper() = delete;

    // "1d 2h 3m 4s" style, leaving out zero units and units not shown; hours are taken modulo whole
    // days even when days are not shown. Zero gives "".
    static std::string ConvertToTimeString(int time, bool showHours, bool showMinutes, bool showSeconds, bool showDays,
                                           std::string_view separator);
    // 999, 1.5K, 250K, 1.2M, 3B; "" above 999999999999.
    static std::string ConvertCurrency(std::int64_t val);
    // A whole number with its thousands grouped as the language writes them: English "1,234,567";
    // Spanish "1.234.567", leaving four-digit numbers whole ("1234", "12.345") as Spanish style
    // guides and phone locales do. Other languages group as English.
    static std::string GroupThousands(std::int64_t value, ELanguage language);
};
