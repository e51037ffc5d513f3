#pragma once
// The device's locale from the environment, as POSIX orders it: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, written language[_REGION][.codeset][@modifier] ("es_MX.UTF-8").
// "C" and "POSIX" name no language. Any thread.

#include <string>
#include <string_view>

namespace platform::device {

struct Locale {
    std::string language;  // lower case ISO 639 code ("es"), or empty when unknown
    std::string region;    // upper case ISO 3166 code ("MX"), or empty
};

Locale ParseLocale(std::string_view value);
Locale ReadLocale();

}  // namespace platform::device
