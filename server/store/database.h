#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/store/connection.h"

namespace pt::server::store {

// Keys of the locks several server processes on one store share.
enum LockKey : std::int64_t {
    kMigrationLock = 0x70740001,  // schema changes at start
    kPeriodJobLock = 0x70740002,  // the one process that runs the weekly period job
    kPushOrderLock = 0x70740003,  // push messages numbered in commit order
};

// Held while this process may run a job that only one process runs at a time.
class JobLock {
public:
    virtual ~JobLock() = default;
    // False once the lock may have passed to another process (its connection was lost).
    virtual bool Held() = 0;
};

// The server's store. Reads run on pooled connections, each inside its own read transaction
// (one snapshot). Every write goes through a writer thread that commits the writes queued
// meanwhile as one transaction (group commit) and only then returns to its caller: an
// acknowledged write is durable. SQLite has one writer; PostgreSQL several, each with its own
// connection, whose statements overlap but whose commits (and what runs once one is durable)
// take turns, so commits are still seen in one order. The stores differ only below this.
class Database {
public:
    struct Options {
        std::string path;  // the SQLite file, or the PostgreSQL connection address
        std::vector<std::string> indexedChildren;  // child fields the tree orders by, each with an index
        std::string passwordFile;  // PostgreSQL only: the password, read from this file
        std::size_t maxBatch = 1024;
        std::size_t writers = 4;  // PostgreSQL only: writer connections (SQLite has one)
        // PostgreSQL only: every connection the process opens (writers, the notes' listener,
        // the job lock, and the read pool, which gets what is left).
        std::size_t connections = 20;
        // How long a read waits for a pooled connection before it is refused as busy.
        std::int64_t readWaitMs = 10000;
    };

    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `fn` on a read connection inside a read transaction.
    template <typename Fn>
    auto Read(Fn&& fn) {
        using Result = std::invoke_result_t<Fn&, Connection&>;
        if constexpr (std::is_void_v<Result>) {
            RunRead([&](Connection& c) { fn(c); });
        } else {
            std::optional<Result> out;
            // What it returns is made afresh on each run: it may run again on a new connection.
            RunRead([&](Connection& c) { out.emplace(fn(c)); }, true);
            return std::move(*out);
        }
    }

    // Runs `fn` in the writer's next transaction (inside a savepoint, so a job that throws
    // undoes only itself) and returns once that transaction is durable. Rethrows what `fn` threw.
    // `committed`, when given, runs on the writer thread once the transaction is durable and
    // before any later one is, so such calls see the writes in the order they were committed.
    // A job may run more than once (a conflict with another process retries its transaction),
    // so it sets what it returns afresh each time.
    void Write(std::function<void(Connection&)> fn, std::function<void()> committed = {});

    // The same without waiting: `finished` runs on the writer thread once the transaction is
    // durable (with nullptr) or has failed (with what `fn` or the commit threw). Throws
    // StoreError at once when the database is shutting down.
    void WriteAsync(std::function<void(Connection&)> fn, std::function<void()> committed,
                    std::function<void(std::exception_ptr)> finished);

    // Finishes queued writes, then refuses new ones, and delivers no more notes. Idempotent.
    virtual void Stop();

    // Calls `fn` with the payload of each note another process sent on `channel` (see
    // Connection::Notify), on a thread of the store's; "*" means anything may have changed
    // (notes were lost). A store only one process uses never calls it.
    virtual void Subscribe(const std::string& channel, std::function<void(const std::string&)> fn);

    // The lock `key` if no other process holds it, else nullptr.
    virtual std::unique_ptr<JobLock> TryLock(std::int64_t key);

    // The tree's ordered query over one node's children and the index it walks; see TreeStore.
    // Columns: path, value, the field as a number (or null), the field as text (or null).
    virtual std::string OrderedQuerySql(const std::string& field) const = 0;
    virtual std::string IndexSql(const std::string& field) const = 0;

    // "sqlite" or "postgresql".
    virtual const char* Kind() const = 0;

    const Options& GetOptions() const { return _options; }

protected:
    explicit Database(Options options) : _options(std::move(options)) {}

    // Connection life and transactions, as each store does them.
    virtual std::unique_ptr<Connection> OpenReader() = 0;
    virtual void BeginRead(Connection& c) = 0;
    virtual void EndRead(Connection& c) = 0;  // must leave the connection usable or throw
    virtual void BeginWrite(Connection& c) = 0;
    virtual void Commit(Connection& c) = 0;   // the transaction is durable once this returns
    virtual void Rollback(Connection& c) noexcept = 0;
    // True where a savepoint costs next to nothing (in process): each job then runs inside one.
    // Otherwise (a round trip each) jobs run without, and a job that fails has the batch run
    // again without it.
    virtual bool CheapSavepoints() const = 0;
    virtual bool Usable(Connection& c) = 0;   // false: drop the connection (or reconnect the writer)
    virtual void Reconnect(Connection& c) = 0;
    // Sends the batch's notes inside its transaction (delivered at commit).
    virtual void Publish(Connection& c, const std::vector<std::pair<std::string, std::string>>& notes);

    // Applies the numbered schema steps not yet applied (`steps[i]` makes version i + 1) and
    // refuses a schema newer than the last step. Runs in the caller's transaction.
    static void Migrate(Connection& c, const std::vector<const char*>& steps, const char* bigint);

    // The ordered-query indexes: `listSql` lists the present ones as (name, the statement that
    // made it); one of an older form, or of a field no longer ordered by, is dropped; a missing
    // one is built, and `built` (if any) told of it.
    using IndexBuilt = std::function<void(Connection&, const std::string& field, const std::string& sql)>;
    void SyncIndexes(Connection& c, std::string_view listSql, const IndexBuilt& built) const;

    // At most this many read connections open at once (0: no bound); reads beyond wait their turn.
    void LimitReaders(std::size_t count) { _maxReaders = count; }

    // After Stop: closes every connection, for a store that must outlive them.
    void CloseConnections();

    // Starts a writer thread for each connection, which it alone uses from then on.
    void StartWriters(std::vector<std::unique_ptr<Connection>> writers);

private:
    struct Job {
        std::function<void(Connection&)> fn;
        std::function<void()> committed;
        std::function<void(std::exception_ptr)> finished;
        std::exception_ptr error;
        bool failed = false;  // failed in an earlier run of its batch: left out of the next
    };
    // Lost: the connection failed before COMMIT was sent, so the batch may run again.
    enum class Outcome { Done, Conflict, JobFailed, Lost };

    // `again`: a read the database became unavailable under runs again, on a new connection,
    // once a primary answers (for up to readWaitMs).
    void RunRead(const std::function<void(Connection&)>& fn, bool again = false);
    void RunReadOnce(const std::function<void(Connection&)>& fn);
    void WriterLoop(Connection& c);
    void CommitBatch(Connection& c, std::vector<std::unique_ptr<Job>>& batch);
    // `committing` is taken for the commit and left held when it succeeds.
    Outcome TryBatch(Connection& c, std::vector<std::unique_ptr<Job>>& batch, bool lastAttempt,
                     std::unique_lock<std::mutex>& committing);

    Options _options;
    std::vector<std::unique_ptr<Connection>> _writers;  // one per writer thread
    // Held from a commit until what runs once it is durable has run: one commit order.
    std::mutex _commitMutex;

    std::mutex _readMutex;
    std::condition_variable _readerFreed;
    std::vector<std::unique_ptr<Connection>> _idleReaders;
    std::size_t _openReaders = 0;  // idle or in use

    std::mutex _queueMutex;
    std::condition_variable _queueChanged;  // the writer waits for jobs here
    std::deque<std::unique_ptr<Job>> _queue;
    bool _stopping = false;
    bool _stopped = false;
    std::vector<std::thread> _threads;
    std::size_t _maxReaders = 0;
};

// Opens the store `options.path` names: "postgresql://…" or "postgres://…" is PostgreSQL,
// anything else a SQLite file.
std::unique_ptr<Database> OpenDatabase(Database::Options options);

bool IsPostgresAddress(const std::string& address);

}  // namespace pt::server::store
