#pragma once
// Texts of durations and coin amounts for labels.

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
};
