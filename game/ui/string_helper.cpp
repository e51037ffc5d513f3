/*
 * Turns numbers into short label texts: durations split into units, amounts cut to K, M or B, and
 * whole numbers with grouped digits. The three conversions are independent and keep no state; the
 * rounding helpers serve the amounts, and Trim tidies the durations.
 */
#include "game/ui/string_helper.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// ConvertToTimeString puts the separator after each unit, the last included, so a blank separator
// leaves a tail for this to remove. Text of nothing but blanks comes back empty.
std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\n\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\n\r");
    return text.substr(first, last - first + 1);
}

// At most one decimal, none when it rounds to a whole number ("1.5", "1").
std::string OneDecimal(float value) {
    const float rounded = std::round(value * 10.0f) / 10.0f;
    if (std::fmod(rounded, 1.0f) == 0.0f) {
        return fmt::format("{:.0f}", rounded);
    }
    return fmt::format("{:.1f}", rounded);
}

// No decimals, halves away from zero as the formats of the labels do (100.5 gives 101, where
// printf-style formatting would give the even 100).
std::string NoDecimals(float value) { return fmt::format("{:.0f}", std::round(value)); }

}  // namespace

std::string StringHelper::ConvertToTimeString(int time, bool showHours, bool showMinutes, bool showSeconds, bool showDays,
                                              std::string_view separator) {
    std::string text;
    // Beyond 86399 either way there is at least one whole day, so the days unit never reads 0.
    if (showDays && (time < -86399 || time > 86399)) {
        text += fmt::format("{}d{}", time / 86400, separator);
    }
    // Whole hours less those held in whole days: 93784 gives 26 - 24 = 2, and the steps below give
    // 3 minutes and 4 seconds.
    const int hours = time / 3600 - (time / 86400) * 24;
    if (hours != 0 && showHours) {
        text += fmt::format("{}h{}", hours, separator);
    }
    // Division truncates toward zero, so a negative time gives each unit its own sign: -90 becomes
    // -1m and -30s.
    const int minutes = time / 60 - (time / 3600) * 60;
    if (minutes != 0 && showMinutes) {
        text += fmt::format("{}m{}", minutes, separator);
    }
    const int seconds = time % 60;
    if (seconds != 0 && showSeconds) {
        text += fmt::format("{}s{}", seconds, separator);
    }
    return Trim(std::move(text));
}

std::string StringHelper::ConvertCurrency(std::int64_t val) {
    const float v = static_cast<float>(val);
    // Negative amounts leave here too, written in full: -25000 gives "-25000".
    if (val < 1000) {
        return fmt::format("{}", val);
    }
    // Each suffix has two steps, one decimal for smaller amounts and none for larger: 1540 gives
    // "1.5K", 250400 gives "250K". 99999 rounds to 100.0 and so reads "100K".
    if (val <= 99999) {
        return OneDecimal(v / 1000.0f) + "K";
    }
    if (val <= 999999) {
        return NoDecimals(v / 1000.0f) + "K";
    }
    if (val <= 99999999) {
        return OneDecimal(v / 1000000.0f) + "M";
    }
    if (val <= 999999999) {
        return NoDecimals(v / 1000000.0f) + "M";
    }
    if (val <= 99999999999) {
        return OneDecimal(v / 1000000000.0f) + "B";
    }
    if (val <= 999999999999) {
        return NoDecimals(v / 1000000000.0f) + "B";
    }
    return {};
}

std::string StringHelper::GroupThousands(std::int64_t value, ELanguage language) {
    const bool spanish = language == ELanguage::Spanish;
    const char separator = spanish ? '.' : ',';
    // Digits of the magnitude, built from the unsigned value so the lowest int64 has one too.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    const bool group = digits.size() > (spanish ? 4U : 3U);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in 1234567 at i = 1 and i
        // = 4, with 6 and 3 left. The i > 0 test keeps one from leading 123456.
        if (group && i > 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(separator);
        }
        text.push_back(digits[i]);
    }
    return text;
}
