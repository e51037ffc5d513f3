// Duration and coin texts of the labels.
#include "game/ui/string_helper.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(StringHelper, TimeStrings) {
    struct Case {
        int time;
        bool days;
        const char* text;
    };
    // A part whose value is zero is left out, so 3600 gives just "1h" and 0 an empty string. 86399
    // is one second short of a day, so it must not show a day part even with days on.
    const Case cases[] = {
        {3725, true, "1h 2m 5s"},
        {86400 + 3600 + 60 + 1, true, "1d 1h 1m 1s"},
        {3600, true, "1h"},
        {0, true, ""},
        {-5, true, "-5s"},
        {90000, false, "1h"},  // hours stay modulo whole days when days are hidden
        {86399, true, "23h 59m 59s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringHelper::ConvertToTimeString(c.time, true, true, true, c.days, " "), c.text) << c.time;
    }
    // 3725 s is 1h 2m 5s. The flag that is off drops the minutes without moving them into another
    // part. A separator follows each part, and the last ":" stays, where the trailing space of the
    // cases above is trimmed.
    EXPECT_EQ(StringHelper::ConvertToTimeString(3725, true, false, true, true, ":"), "1h:5s:") << "trims white space only";
}

TEST(StringHelper, Currency) {
    // The unit is chosen before rounding: 999999 is still in thousands, and 999.999 rounds to
    // "1000K", not "1M".
    const std::pair<long long, const char*> cases[] = {
        {999, "999"},      {1000, "1K"},      {1500, "1.5K"},     {99999, "100K"},     {250000, "250K"},
        {999999, "1000K"}, {1200000, "1.2M"}, {3000000000, "3B"}, {1000000000000, ""},
        {100500, "101K"},  {150500000, "151M"}, {2500, "2.5K"},  {-1500, "-1500"},     // halves go away from zero
        {99950, "100K"},   {999999999999, "1000B"}, {100000000000, "100B"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(StringHelper::ConvertCurrency(value), text) << value;
    }
}

TEST(StringHelper, ThousandsGroupedAsEachLanguageWritesThem) {
    struct Case {
        long long value;
        const char* english;
        const char* spanish;
    };
    // The magnitude of INT64_MIN does not fit a long long, so grouping must not simply negate the
    // value first.
    const Case cases[] = {
        {1234567, "1,234,567", "1.234.567"},
        {1234, "1,234", "1234"},  // Spanish leaves four digits whole
        {12345, "12,345", "12.345"},
        {999, "999", "999"},
        {0, "0", "0"},
        {-1234567, "-1,234,567", "-1.234.567"},
        {INT64_MIN, "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringHelper::GroupThousands(c.value, ELanguage::English), c.english) << c.value;
        EXPECT_EQ(StringHelper::GroupThousands(c.value, ELanguage::Spanish), c.spanish) << c.value;
    }
}

}  // namespace
