// Where the weekly period starts.

#include <gtest/gtest.h>

#include "server/jobs/period_job.h"
#include "server/store/database.h"
#include "server/store/sqlite.h"
#include "server_process.h"

namespace pt::server::jobs {
namespace {

// Times here are milliseconds since the Unix epoch, held in 64 bits because present-day values
// overflow 32.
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
    // An empty schedule means Monday 00:00, and weekdays run from 1 for Monday to 7 for Sunday.
    // The start is inclusive: now equal to it returns now, while one millisecond earlier returns
    // the week before. With a 09:30 start (minute 570), Monday 09:00 still belongs to the period
    // opened the previous Monday at 09:30.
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

// A new period moves last week's entries out of the weekly table, where an operator can still
// read them; this week's stay.
TEST(PeriodJob, EndedPeriodsEntriesMoveToTheArchive) {
    testing::TempFolder folder;
    store::SqliteDatabase db({.path = (folder / "t.db").string(), .indexedChildren = {"ScoreCount"}});
    tree::TreeStore tree(db);
    const auto entry = [](const char* id, std::int64_t stamp) {
        return nlohmann::json{{"Id", id}, {"ScoreCount", 10}, {"Name", id}, {"TimeStamp", stamp}};
    };
    tree.Write({"Scores", "Run", "last"}, entry("last", kMonday - kDay));
    tree.Write({"Scores", "Run", "this"}, entry("this", kMonday));
    tree.Write({"Scores", "StackJump", "older"}, entry("older", kMonday - 8 * kDay));
    PeriodJob job(db, tree, {});
    // The cutoff is exclusive, so the entry stamped exactly kMonday stays. The count covers both
    // Run and StackJump.
    EXPECT_EQ(job.ArchiveBefore(kMonday), 2U);
    EXPECT_EQ(tree.Read({"Scores", "Run"}), (nlohmann::json{{"this", entry("this", kMonday)}}));
    // A board whose last entry was moved reads as null, not as an empty object.
    EXPECT_TRUE(tree.Read({"Scores", "StackJump"}).is_null());
    // Archive keys are the start of the period each entry's own stamp falls in, not the cutoff
    // passed in. The entry from 8 days before kMonday lies between 14 and 7 days before, so it is
    // filed under the earlier start.
    const std::string lastWeek = std::to_string(kMonday - 7 * kDay);
    const std::string weekBefore = std::to_string(kMonday - 14 * kDay);
    EXPECT_EQ(tree.Read({"ScoresArchive", "Run", lastWeek, "last"}), entry("last", kMonday - kDay));
    EXPECT_EQ(tree.Read({"ScoresArchive", "StackJump", weekBefore, "older"}), entry("older", kMonday - 8 * kDay));
    // Repeating the call with the same cutoff is harmless and counts only new moves.
    EXPECT_EQ(job.ArchiveBefore(kMonday), 0U) << "nothing left to move";
}

// A player's first score of the new week, written after the job read the board and before it
// moved the ended entries, stays on the weekly board; the entry it replaced is still archived.
// On both stores (also run as pg.PeriodArchive.*).
TEST(PeriodArchive, ScoreWrittenBetweenReadAndMoveStaysOnTheBoard) {
    testing::TempFolder folder;
    const testing::TestDatabase where(folder / "");
    const std::string address = where.Address();
    const auto db = store::OpenDatabase(
        {.path = address.rfind("sqlite:", 0) == 0 ? address.substr(7) : address, .indexedChildren = {"ScoreCount"}});
    tree::TreeStore tree(*db);
    const auto entry = [](const char* id, int score, std::int64_t stamp) {
        return nlohmann::json{{"Id", id}, {"ScoreCount", score}, {"Name", id}, {"TimeStamp", stamp}};
    };
    tree.Write({"Scores", "Run", "racer"}, entry("racer", 10, kMonday - kDay));
    tree.Write({"Scores", "Run", "idle"}, entry("idle", 20, kMonday - kDay));
    PeriodJob job(*db, tree, {});

    const PeriodJob::EndedEntries ended = job.FindEnded("Run", kMonday);
    tree.Write({"Scores", "Run", "racer"}, entry("racer", 99, kMonday + kMinute));
    EXPECT_EQ(job.Archive(ended, kMonday), 2U);

    EXPECT_EQ(tree.Read({"Scores", "Run"}), (nlohmann::json{{"racer", entry("racer", 99, kMonday + kMinute)}}));
    const std::string lastWeek = std::to_string(kMonday - 7 * kDay);
    EXPECT_EQ(tree.Read({"ScoresArchive", "Run", lastWeek}),
              (nlohmann::json{{"idle", entry("idle", 20, kMonday - kDay)}, {"racer", entry("racer", 10, kMonday - kDay)}}));
    // The board's top reads the same after the move (the held reply follows only what was written).
    EXPECT_EQ(nlohmann::json::parse(tree.QueryLast({"Scores", "Run"}, "ScoreCount", 50))["children"].size(), 1U);
}

}  // namespace
}  // namespace pt::server::jobs
