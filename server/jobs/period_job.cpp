/*
 * Keeps "ServerTime" at the start of the current week and moves the score entries of ended weeks
 * into the archive. Start tries for the lock on the caller's thread, then leaves the work to Loop
 * on its own thread. Without the lock, Loop keeps trying to take it; with it, Loop waits for the
 * next boundary, writes the new start and archives. The mutex guards the stop flag and is released
 * during database work, so Stop can set the flag meanwhile.
 */
#include "server/jobs/period_job.h"

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "common/time.h"
#include "common/wire.h"

namespace pt::server::jobs {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kWeekMs = 7 * kDayMs;

// Rounds down where C++ division rounds towards zero: -1 / 10 gives 0, but here -1, so instants
// before day 0 fall in the right day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

const tree::Path kServerTime = {"ServerTime"};

}  // namespace

// Days are counted from the scheduled minute, so an earlier instant still belongs to the day
// before. For Monday 00:00 and nowMs 0, day is 0, weekday 4 and back 3: the start lies three days
// before the epoch. With minuteOfDay 60, day is -1, weekday 3 and back 2, giving that same Monday
// at 01:00.
std::int64_t PeriodStart(const PeriodSchedule& schedule, std::int64_t nowMs) {
    const std::int64_t offset = static_cast<std::int64_t>(schedule.minuteOfDay) * 60 * 1000;
    const std::int64_t day = FloorDiv(nowMs - offset, kDayMs);
    // Day 0 of the Unix epoch was a Thursday (weekday 4).
    const std::int64_t weekday = (((day % 7) + 7 + 3) % 7) + 1;
    // Adding 7 keeps the remainder from going negative: on a Monday with a Sunday schedule, (1 - 7
    // + 7) % 7 goes back 1 day.
    const std::int64_t back = (weekday - schedule.weekday + 7) % 7;
    return (day - back) * kDayMs + offset;
}

PeriodJob::PeriodJob(store::Database& db, tree::TreeStore& tree, PeriodSchedule schedule)
    : _db(db), _tree(tree), _schedule(schedule) {}

PeriodJob::~PeriodJob() { Stop(); }

std::size_t PeriodJob::ArchiveBefore(std::int64_t periodStartMs) {
    std::size_t moved = 0;
    for (const std::string_view game : common::wire::kScoreGames) {
        moved += Archive(FindEnded(std::string(game), periodStartMs), periodStartMs);
    }
    return moved;
}

PeriodJob::EndedEntries PeriodJob::FindEnded(const std::string& game, std::int64_t periodStartMs) {
    EndedEntries ended{game, {}, {}};
    // Read outside the write transaction, so the writer is not held while a whole board is read.
    const nlohmann::json entries = _tree.Read({"Scores", game});
    if (!entries.is_object()) return ended;
    for (const auto& [user, entry] : entries.items()) {
        const auto stamp = entry.is_object() ? entry.find("TimeStamp") : entry.end();
        // An entry without a whole-number TimeStamp cannot be placed in a week, so it stays on the
        // board.
        if (!entry.is_object() || stamp == entry.end() || !stamp->is_number_integer()) continue;
        const std::int64_t at = stamp->get<std::int64_t>();
        if (at >= periodStartMs) continue;
        // Filed under the week of its own time stamp, not the one before `periodStartMs`, so an
        // entry several weeks old still lands in its own week.
        ended.archive.push_back({{"ScoresArchive", game, std::to_string(PeriodStart(_schedule, at)), user}, entry});
        ended.weekly.push_back({{"Scores", game, user}, entry});
    }
    return ended;
}

std::size_t PeriodJob::Archive(const EndedEntries& ended, std::int64_t periodStartMs) {
    if (ended.archive.empty()) return 0;
    const std::vector<bool> removed = _tree.WriteAndDeleteIfUnchanged(ended.archive, ended.weekly);
    const auto kept = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), false));
    spdlog::info("event=scores_archived game={} entries={} rewritten_meanwhile={} before_ms={}", ended.game, ended.archive.size(),
                 kept, periodStartMs);
    // Counts what was archived, including entries left on the board: 10 ended entries with 1
    // rewritten meanwhile return 10.
    return ended.archive.size();
}

void PeriodJob::TryTakeOver() {
    try {
        _lock = _db.TryLock(store::kPeriodJobLock);
    } catch (const std::exception& e) {
        spdlog::error("event=period_lock_failed error=\"{}\"", e.what());
        return;
    }
    if (!_lock) return;
    try {
        // Written only when missing, so taking the job over does not undo a start set by an
        // operator.
        if (_tree.Read(kServerTime).is_null()) {
            const std::int64_t start = PeriodStart(_schedule, common::UnixMillisNow());
            _tree.Write(kServerTime, start);
            spdlog::info("event=period_written reason=missing start_ms={}", start);
        }
    } catch (const std::exception& e) {
        // The database went away meanwhile (a failover): the job is taken again later, by
        // whichever process then gets the lock.
        spdlog::error("event=period_lock_failed error=\"{}\"", e.what());
        _lock.reset();
        return;
    }
    _running = true;
    spdlog::info("event=period_job_taken");
    // A failure here is only logged and the job is kept: entries left behind are older than the
    // next start too, so the next archiving finds them.
    try {
        if (const nlohmann::json current = _tree.Read(kServerTime); current.is_number_integer()) {
            ArchiveBefore(current.get<std::int64_t>());
        }
    } catch (const std::exception& e) {
        spdlog::error("event=scores_archive_failed error=\"{}\"", e.what());
    }
}

bool PeriodJob::StillHeld() {
    if (_lock && _lock->Held()) return true;
    if (_lock) spdlog::warn("event=period_job_lost");
    _lock.reset();
    _running = false;
    return false;
}

void PeriodJob::Start() {
    TryTakeOver();
    _thread = std::thread([this] { Loop(); });
}

void PeriodJob::Stop() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // The lock is given up only after the thread has ended; before that, Loop could still be
    // writing while another process starts the job.
    if (_thread.joinable()) _thread.join();
    _lock.reset();  // another process may take the job over at once
    _running = false;
}

std::size_t PeriodJob::MoveTo(std::int64_t startMs) {
    _tree.Write(kServerTime, startMs);
    spdlog::info("event=period_written reason=operator start_ms={}", startMs);
    return ArchiveBefore(startMs);
}

void PeriodJob::Loop() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (!_lock) {
            if (_wake.wait_for(lock, std::chrono::milliseconds(_schedule.takeoverMs), [&] { return _stopping; })) break;
            lock.unlock();
            TryTakeOver();
            lock.lock();
            continue;
        }
        const std::int64_t now = common::UnixMillisNow();
        // Fixed before the wait, so that passing the boundary shows as now >= next; computed
        // afterwards, it would already be a week further on.
        const std::int64_t next = PeriodStart(_schedule, now) + kWeekMs;
        // Wake at least hourly, so a changed system clock is noticed within the hour, and often
        // enough to notice a lost lock.
        const auto wait = std::chrono::milliseconds(std::min<std::int64_t>({next - now, 3600 * 1000, _schedule.takeoverMs}));
        if (_wake.wait_for(lock, wait, [&] { return _stopping; })) break;
        lock.unlock();
        const bool held = StillHeld();
        lock.lock();
        if (!held || common::UnixMillisNow() < next) continue;
        lock.unlock();
        try {
            _tree.Write(kServerTime, next);
            spdlog::info("event=period_written reason=schedule start_ms={}", next);
            // After the new start is written: clients already leave older entries out.
            ArchiveBefore(next);
        } catch (const std::exception& e) {
            spdlog::error("event=period_write_failed error=\"{}\"", e.what());
        }
        lock.lock();
    }
}

}  // namespace pt::server::jobs
