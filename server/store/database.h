#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/sqlite.h"

namespace pt::server::store {

// The server's SQLite file in WAL mode. Reads run on pooled connections, each inside its own
// read transaction (one snapshot). Every write goes through one writer thread that commits the
// writes queued meanwhile as one transaction (group commit) with a full sync, and only then
// returns to its caller: an acknowledged write is on disk.
class Database {
public:
    struct Options {
        std::string path;
        std::vector<std::string> indexedChildren;  // child fields the tree orders by, each with an index
        std::function<std::string(const std::string&)> indexSql;  // the index statement of one such field
        std::size_t maxBatch = 1024;
    };

    explicit Database(Options options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `fn` on a read connection inside a read transaction.
    template <typename Fn>
    auto Read(Fn&& fn) {
        Lease lease(*this);
        Transaction tx(*lease.connection);
        return fn(*lease.connection);
    }

    // Runs `fn` in the writer's next transaction (inside a savepoint, so a job that throws
    // undoes only itself) and returns once that transaction is durable. Rethrows what `fn` threw.
    // `committed`, when given, runs on the writer thread once the transaction is durable and
    // before the next one begins, so such calls see the writes in the order they were committed.
    void Write(std::function<void(Connection&)> fn, std::function<void()> committed = {});

    // The same without waiting: `finished` runs on the writer thread once the transaction is
    // durable (with nullptr) or has failed (with what `fn` or the commit threw). Throws
    // StoreError at once when the database is shutting down.
    void WriteAsync(std::function<void(Connection&)> fn, std::function<void()> committed,
                    std::function<void(std::exception_ptr)> finished);

    // Finishes queued writes, then refuses new ones. Idempotent.
    void Stop();

    const Options& GetOptions() const { return _options; }

private:
    struct Job {
        std::function<void(Connection&)> fn;
        std::function<void()> committed;
        std::function<void(std::exception_ptr)> finished;
        std::exception_ptr error;
    };

    struct Lease {
        explicit Lease(Database& db);
        ~Lease();
        Database& db;
        std::unique_ptr<Connection> connection;
    };

    struct Transaction {
        explicit Transaction(Connection& c);
        ~Transaction();
        Connection& connection;
    };

    std::unique_ptr<Connection> Open(bool writer) const;
    void CreateSchema(Connection& c) const;
    void WriterLoop();
    void CommitBatch(std::vector<std::unique_ptr<Job>>& batch);

    Options _options;
    std::unique_ptr<Connection> _writer;  // used only by the writer thread after construction

    std::mutex _readMutex;
    std::vector<std::unique_ptr<Connection>> _idleReaders;

    std::mutex _queueMutex;
    std::condition_variable _queueChanged;  // the writer waits for jobs here
    std::deque<std::unique_ptr<Job>> _queue;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace pt::server::store
