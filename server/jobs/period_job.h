#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/tree/tree_store.h"

namespace pt::server::jobs {

// When a weekly period starts: a weekday (1 Monday … 7 Sunday) and a time of day, UTC.
struct PeriodSchedule {
    int weekday = 1;
    int minuteOfDay = 0;
    // How often a process that does not run the job tries to take it over, and how often the
    // one that runs it checks it still holds the lock.
    std::int64_t takeoverMs = 5000;
};

// The start of the period that contains `nowMs` (the latest scheduled instant at or before it).
std::int64_t PeriodStart(const PeriodSchedule& schedule, std::int64_t nowMs);

// Writes "ServerTime" (the start of the current weekly period, Unix ms): once at start if it
// is missing, then at every period boundary. An operator can move it at any time.
// Each new period moves the weekly entries of ended ones out of "Scores/<game>" into
// "ScoresArchive/<game>/<their period's start>/<user id>" (operator-only), so that the weekly
// top 50 is never crowded out by last week's best.
// Of several processes on one store, only the one holding the store's period-job lock runs
// it; another takes the lock over when that one's session ends.
class PeriodJob {
public:
    PeriodJob(store::Database& db, tree::TreeStore& tree, PeriodSchedule schedule);
    ~PeriodJob();
    PeriodJob(const PeriodJob&) = delete;
    PeriodJob& operator=(const PeriodJob&) = delete;

    // Runs the job here if no other process does (writing a missing ServerTime before it
    // returns), and keeps trying to take it over otherwise.
    void Start();
    void Stop();

    // True while this process runs the job.
    bool Running() const { return _running; }

    // Writes `startMs` as the current period's start, then archives the weekly entries older
    // than it, as a scheduled start does; the schedule carries on from there. Returns how many moved.
    std::size_t MoveTo(std::int64_t startMs);

    // Moves the entries of "Scores/<game>" older than `periodStartMs` to the archive; returns
    // how many were archived. Also run at start, catching up after a stop between the two writes.
    std::size_t ArchiveBefore(std::int64_t periodStartMs);

    // ArchiveBefore in its two steps for one game: the ended entries as read now, then the move.
    // The move archives each of them but takes off the weekly board only those still as read, so
    // a score written in between (the player's first of the new week) stays on it.
    struct EndedEntries {
        std::string game;
        std::vector<std::pair<tree::Path, nlohmann::json>> archive;  // the archive's paths and entries
        std::vector<std::pair<tree::Path, nlohmann::json>> weekly;   // the weekly paths and entries as read
    };
    EndedEntries FindEnded(const std::string& game, std::int64_t periodStartMs);
    std::size_t Archive(const EndedEntries& ended, std::int64_t periodStartMs);

private:
    void Loop();
    // Takes the lock if free; on taking it, does what the job does at start.
    void TryTakeOver();
    bool StillHeld();

    store::Database& _db;
    std::unique_ptr<store::JobLock> _lock;  // used by Start, then by the job's thread only
    std::atomic<bool> _running{false};
    tree::TreeStore& _tree;
    PeriodSchedule _schedule;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace pt::server::jobs
