/*
 * Keeps one row per running process in a shared table and counts the fresh ones. Start writes the
 * row, then a thread runs Loop, which calls Beat after each interval until Stop sets _stopping
 * under _mutex and wakes it. Stop joins the thread before it deletes the row, since a late beat
 * would insert it again. Database errors in Start, Beat and Stop are logged, not thrown.
 */
#include "server/admin/process_heartbeat.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include <spdlog/spdlog.h>

#include "common/time.h"
#include "server/auth/secret.h"

namespace pt::server::admin {
namespace {

constexpr std::int64_t kStaleRowMs = 3600 * 1000;

std::string HostName() {
    // Zeroed and one byte longer than the length passed, so the name ends in a null even when it
    // is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

}  // namespace

ProcessHeartbeat::ProcessHeartbeat(store::Database& db, std::int64_t intervalMs)
    : _db(db), _intervalMs(intervalMs), _id(auth::RandomHex(8)), _startedMs(common::UnixMillisNow()) {}

ProcessHeartbeat::~ProcessHeartbeat() { Stop(); }

void ProcessHeartbeat::Start() {
    if (std::string_view(_db.Kind()) == "sqlite") {
        // The file's lock lets one process in: a row left by one that died is not a live peer.
        try {
            _db.Write([&](store::Connection& c) { c.Prepare("DELETE FROM server_processes WHERE id <> ?").Bind(1, _id).Run(); });
        } catch (const std::exception& e) {
            spdlog::warn("event=heartbeat_failed error=\"{}\"", e.what());
        }
    }
    // This first beat ends before the thread exists, so _failing needs no lock.
    Beat();
    _thread = std::thread([this] { Loop(); });
}

void ProcessHeartbeat::Stop() {
    {
        const std::scoped_lock lock(_mutex);
        if (_stopping) return;
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    try {
        _db.Write([&](store::Connection& c) { c.Prepare("DELETE FROM server_processes WHERE id = ?").Bind(1, _id).Run(); });
    } catch (const std::exception& e) {
        spdlog::warn("event=heartbeat_remove_failed error=\"{}\"", e.what());
    }
}

void ProcessHeartbeat::Beat() {
    const std::int64_t now = common::UnixMillisNow();
    try {
        _db.Write([&](store::Connection& c) {
            // The full row is inserted, so one deleted by a peer comes back at the next beat; on
            // conflict only seen_ms changes.
            c.Prepare(
                 "INSERT INTO server_processes (id, host, pid, started_ms, seen_ms, interval_ms) VALUES (?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (id) DO UPDATE SET seen_ms = excluded.seen_ms")
                .Bind(1, _id)
                .Bind(2, HostName())
                .Bind(3, static_cast<std::int64_t>(getpid()))
                .Bind(4, _startedMs)
                .Bind(5, now)
                .Bind(6, _intervalMs)
                .Run();
            // The limit is an hour or ten intervals, whichever is longer: 3600 s for an interval
            // of 60 s, 6000 s for one of 600 s.
            c.Prepare("DELETE FROM server_processes WHERE seen_ms < ?")
                .Bind(1, now - std::max(kStaleRowMs, 10 * _intervalMs))
                .Run();
        });
        if (_failing) spdlog::info("event=heartbeat_restored");
        _failing = false;
    } catch (const std::exception& e) {
        // The store is away (a failover): the next beat tries again.
        if (!_failing) spdlog::warn("event=heartbeat_failed error=\"{}\"", e.what());
        _failing = true;
    }
}

void ProcessHeartbeat::Loop() {
    std::unique_lock lock(_mutex);
    while (!_wake.wait_for(lock, std::chrono::milliseconds(_intervalMs), [&] { return _stopping; })) {
        // The lock is dropped during the database write so that Stop can set _stopping without
        // waiting for it.
        lock.unlock();
        Beat();
        lock.lock();
    }
}

std::int64_t ProcessHeartbeat::LiveCount() {
    const std::int64_t now = common::UnixMillisNow();
    return _db.Read([&](store::Connection& c) {
        // Each row by its own interval: processes on one store may be set differently.
        auto& count = c.Prepare("SELECT COUNT(*) FROM server_processes WHERE seen_ms + 3 * interval_ms >= ?");
        count.Bind(1, now);
        count.Step();
        return count.Int(0);
    });
}

}  // namespace pt::server::admin
