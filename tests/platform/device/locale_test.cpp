/*
 * Checks how a locale string splits into language and region, and which environment variable
 * supplies it. Fixed strings go straight to ParseLocale, while ReadLocale is driven through the
 * process environment, where each step builds on the variables set before it.
 */
#include "platform/device/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::device {
namespace {

TEST(LocaleTest, ParsesTheForms) {
    struct Case {
        const char* value;
        const char* language;
        const char* region;
    };
    // Letter case is normalised, so "ES-es" gives es and ES. A bad region is dropped alone
    // ("fr_1a" keeps fr), but a bad language empties both.
    const Case cases[] = {
        {"es_MX.UTF-8", "es", "MX"}, {"en_US", "en", "US"}, {"pt", "pt", ""},       {"de_DE@euro", "de", "DE"},
        {"ES-es", "es", "ES"},       {"C", "", ""},         {"POSIX", "", ""},      {"C.UTF-8", "", ""},
        {"", "", ""},                {"12_34", "", ""},     {"fr_1a.UTF-8", "fr", ""},
    };
    for (const Case& c : cases) {
        const Locale locale = ParseLocale(c.value);
        EXPECT_EQ(locale.language, c.language) << c.value;
        EXPECT_EQ(locale.region, c.region) << c.value;
    }
}

TEST(LocaleTest, TheFirstSetVariableWins) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "es_ES.UTF-8", 1);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    // LANG would give "en", so "es" also puts LC_MESSAGES before LANG.
    EXPECT_EQ(ReadLocale().language, "es") << "an empty LC_ALL counts as unset";
    ::setenv("LC_ALL", "pt_BR", 1);
    EXPECT_EQ(ReadLocale().region, "BR");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(ReadLocale().language, "");
}

}  // namespace
}  // namespace platform::device
