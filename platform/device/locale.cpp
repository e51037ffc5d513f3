/*
 * Turns an environment value into a language and region: the codeset and modifier are cut off
 * first, then the rest is split and checked. Text that does not fit gives an empty Locale, not an
 * error.
 */
#include "platform/device/locale.h"

#include <cctype>
#include <cstdlib>

namespace platform::device {

namespace {

bool IsLetters(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        // The cast matters: isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string Cased(std::string_view s, bool upper) {
    std::string out(s);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
    }
    return out;
}

}  // namespace

Locale ParseLocale(std::string_view value) {
    // Without a '.' or '@' the search gives npos and the whole value stays.
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") return {};
    const std::size_t split = value.find_first_of("_-");
    const std::string_view language = value.substr(0, split);
    const std::string_view region = split == std::string_view::npos ? std::string_view{} : value.substr(split + 1);
    if (!IsLetters(language)) return {};
    // A region that is not all letters is dropped alone: "es_419" gives "es" with no region.
    return {Cased(language, false), IsLetters(region) ? Cased(region, true) : std::string{}};
}

Locale ReadLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return ParseLocale(value);
    }
    return {};
}

}  // namespace platform::device
