#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/api/rate_limit.h"
#include "server/jobs/period_job.h"

namespace pt::server {

// Everything an operator sets on the command line; see ParseOptions for the flags.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dbPath = "pockettrio.db";  // a SQLite file, or a postgresql:// address
    std::string dbPasswordFile;
    std::size_t dbWriters = 4;  // PostgreSQL: writer connections, each committing its own batches
    // PostgreSQL: every connection of the process. 20 lets four processes share PostgreSQL's
    // default max_connections (100) with room left for an operator.
    std::size_t dbConnections = 20;
    std::int64_t dbWaitMs = 10000;  // a read waits this long for a pooled connection, then 503
    std::string adminKey;           // empty: the admin endpoints refuse every request
    std::size_t threads = 128;      // workers for requests that wait (writes, long polls)
    std::size_t ioThreads = 0;      // event-loop threads; 0: one per CPU the process may use
    std::size_t maxBodyBytes = 256 * 1024;
    std::int64_t tokenTtlSeconds = 3600;
    std::vector<std::string> indexedChildren = {"ScoreCount"};
    std::size_t cachedQueries = 64;  // ordered-query replies held in memory; 0: none
    jobs::PeriodSchedule period;
    std::int64_t heartbeatMs = 5000;  // how often this process refreshes its row among the store's processes
    // Token buckets, as COUNT per SECONDS: sign-in (guest, games code, refresh, games sign-in)
    // and analytics, per address and per account. Loopback is limited too unless exempted.
    Rate signInPerAddress{30, 60};
    Rate signInPerAccount{10, 60};
    Rate analyticsPerAddress{120, 60};
    Rate analyticsPerAccount{60, 60};
    bool rateExemptLoopback = false;
    std::int64_t pruneGuestsDays = 0;  // > 0: once a day, guests this old with no record or score go
    std::string consoleDir;            // the console's files; empty: the folder installed with the server
    std::string portFile;              // written with the bound port once listening
    bool logRequests = false;
};

// Parses argv (and PT_ADMIN_KEY from the environment). Returns the options, or none with
// `error` set to a message for the operator; `help` is set for --help.
std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv, std::string& error, bool& help);

const char* UsageText();

}  // namespace pt::server
