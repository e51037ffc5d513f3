#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <cstddef>

#include "server/tree/tree_store.h"

namespace pt::server::jobs {

// When a weekly period starts: a weekday (1 Monday … 7 Sunday) and a time of day, UTC.
struct PeriodSchedule {
    int weekday = 1;
    int minuteOfDay = 0;
};

// The start of the period that contains `nowMs` (the latest scheduled instant at or before it).
std::int64_t PeriodStart(const PeriodSchedule& schedule, std::int64_t nowMs);

// Writes "ServerTime" (the start of the current weekly period, Unix ms): once at start if it
// is missing, then at every period boundary. An operator can move it at any time.
// Each new period moves the weekly entries of ended ones out of "Scores/<game>" into
// "ScoresArchive/<game>/<their period's start>/<user id>" (operator-only), so that the weekly
// top 50 is never crowded out by last week's best.
class PeriodJob {
public:
    PeriodJob(tree::TreeStore& tree, PeriodSchedule schedule);
    ~PeriodJob();
    PeriodJob(const PeriodJob&) = delete;
    PeriodJob& operator=(const PeriodJob&) = delete;

    void Start();
    void Stop();

    // Writes `startMs` as the current period's start; the schedule carries on from there.
    void MoveTo(std::int64_t startMs);

    // Moves the entries of "Scores/<game>" older than `periodStartMs` to the archive; returns
    // how many moved. Also run at start, catching up after a stop between the two writes.
    std::size_t ArchiveBefore(std::int64_t periodStartMs);

private:
    void Loop();

    tree::TreeStore& _tree;
    PeriodSchedule _schedule;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace pt::server::jobs
