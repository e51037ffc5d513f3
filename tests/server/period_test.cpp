// Where the weekly period starts.

#include <gtest/gtest.h>

#include "server/jobs/period_job.h"

namespace pt::server::jobs {
namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;
// Monday 21 December 2026, 00:00 UTC.
constexpr std::int64_t kMonday = 1797811200000;

TEST(PeriodStart, LatestScheduledInstantAtOrBeforeNow) {
    struct Case {
        PeriodSchedule schedule;
        std::int64_t now;
        std::int64_t start;
    };
    const Case cases[] = {
        {{}, kMonday, kMonday},
        {{}, kMonday - 1, kMonday - 7 * kDay},
        {{}, kMonday + 3 * kDay + 5, kMonday},
        {{}, kMonday + 7 * kDay, kMonday + 7 * kDay},
        {{.weekday = 7, .minuteOfDay = 0}, kMonday, kMonday - kDay},
        {{.weekday = 1, .minuteOfDay = 9 * 60 + 30}, kMonday + 9 * 60 * kMinute, kMonday - 7 * kDay + 570 * kMinute},
        {{.weekday = 1, .minuteOfDay = 9 * 60 + 30}, kMonday + 570 * kMinute, kMonday + 570 * kMinute},
        {{.weekday = 4, .minuteOfDay = 0}, 0, 0},  // the epoch was a Thursday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodStart(c.schedule, c.now), c.start) << c.schedule.weekday << " " << c.now;
    }
}

}  // namespace
}  // namespace pt::server::jobs
