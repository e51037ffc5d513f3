#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/database.h"

namespace pt::server::admin {

// This process's row in "server_processes", refreshed every `intervalMs` while it runs, so that
// any process on the store can count the live ones for the operator. A clean stop removes the row;
// a process that dies leaves it to go stale after three of its intervals, and rows stale for an
// hour are cleared by whoever refreshes next (on SQLite, whose file admits one process, at once
// by the next to start). Times are each process's own clock.
class ProcessHeartbeat {
public:
    ProcessHeartbeat(store::Database& db, std::int64_t intervalMs);
    ~ProcessHeartbeat();
    ProcessHeartbeat(const ProcessHeartbeat&) = delete;
    ProcessHeartbeat& operator=(const ProcessHeartbeat&) = delete;

    // Writes the row (a failure is logged: the status then counts this process once it succeeds),
    // then refreshes it on a thread of its own.
    void Start();
    // Ends the thread and removes the row. Before the store stops; idempotent.
    void Stop();

    // Processes whose row is fresh, this one included once its row is written.
    std::int64_t LiveCount();

private:
    void Beat();
    void Loop();

    store::Database& _db;
    const std::int64_t _intervalMs;
    const std::string _id;  // random per run: a restarted process is a new row
    const std::int64_t _startedMs;
    bool _failing = false;  // the heartbeat thread's (and Start's, before it): one log line per outage
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace pt::server::admin
