#include "server/store/database.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <thread>

#include "common/time.h"
#include "server/store/postgres.h"
#include "server/store/sqlite.h"

namespace pt::server::store {
namespace {

// Attempts of one batch that conflicts with other processes' transactions.
// Two processes writing one record can lose several conflicts in a row on a loaded machine; a
// growing, jittered pause lets them fall out of step before a write is given up.
constexpr int kMaxAttempts = 32;

// Held by the one process of a store only it uses.
class SoleLock : public JobLock {
public:
    bool Held() override { return true; }
};

}  // namespace

bool IsPostgresAddress(const std::string& address) {
    return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> OpenDatabase(Database::Options options) {
    if (IsPostgresAddress(options.path)) return std::make_unique<PostgresDatabase>(std::move(options));
    return std::make_unique<SqliteDatabase>(std::move(options));
}

Database::~Database() {
    // The writer thread calls virtual methods, and those of the derived store are gone by now. So
    // a store stops the thread in its own destructor, and this call then finds nothing to join.
    Stop();
}

void Database::Subscribe(const std::string&, std::function<void(const std::string&)>) {}

std::unique_ptr<JobLock> Database::TryLock(std::int64_t) {
    return std::make_unique<SoleLock>();
}

void Database::Publish(Connection&, const std::vector<std::pair<std::string, std::string>>&) {}

// An empty table counts as version 0. With three steps and version 1 stored, the loop runs
// steps[1] and steps[2] and adds rows 2 and 3; the caller's transaction keeps each step and its
// row together.
void Database::Migrate(Connection& c, const std::vector<const char*>& steps, const char* bigint) {
    c.Exec(std::string("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_ms ") + bigint +
           " NOT NULL)");
    auto& current = c.Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    current.Step();
    const std::int64_t version = current.Int(0);
    current.Reset();
    const auto known = static_cast<std::int64_t>(steps.size());
    if (version > known) {
        throw StoreError("the database schema is version " + std::to_string(version) + ", newer than this server (" +
                         std::to_string(known) + "): run a newer pockettrio-server");
    }
    for (std::int64_t v = version + 1; v <= known; ++v) {
        c.Exec(steps[static_cast<std::size_t>(v - 1)]);
        c.Prepare("INSERT INTO schema_version (version, applied_ms) VALUES (?, ?)")
            .Bind(1, v)
            .Bind(2, common::UnixMillisNow())
            .Run();
    }
}

// Indexes are matched by their whole statement, not by name, so `listSql` must return the text
// exactly as IndexSql writes it; otherwise each start would drop and rebuild them.
void Database::SyncIndexes(Connection& c, std::string_view listSql, const IndexBuilt& built) const {
    const auto& fields = _options.indexedChildren;
    std::vector<std::string> wanted;
    for (const std::string& field : fields) wanted.push_back(IndexSql(field));
    std::vector<std::pair<std::string, std::string>> present;
    auto& list = c.Prepare(listSql);
    while (list.Step()) present.emplace_back(list.Text(0), list.Text(1));
    list.Reset();
    // Drops come first, since an index of an older form may bear the name its replacement needs.
    for (const auto& [name, sql] : present) {
        if (std::find(wanted.begin(), wanted.end(), sql) == wanted.end()) c.Exec("DROP INDEX \"" + name + "\"");
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const bool made = std::any_of(present.begin(), present.end(), [&](const auto& p) { return p.second == wanted[i]; });
        if (made) continue;
        c.Exec(wanted[i]);
        if (built) built(c, fields[i], wanted[i]);
    }
    // Those indexes lead with the parent, so a plain index on it would only cost every write.
    c.Exec(wanted.empty() ? "CREATE INDEX IF NOT EXISTS tree_parent ON tree (parent)" : "DROP INDEX IF EXISTS tree_parent");
}

void Database::CloseConnections() {
    const std::scoped_lock lock(_readMutex);
    _idleReaders.clear();
    _writers.clear();
}

void Database::StartWriters(std::vector<std::unique_ptr<Connection>> writers) {
    _writers = std::move(writers);
    for (const auto& c : _writers) _threads.emplace_back([this, &c = *c] { WriterLoop(c); });
}

void Database::RunRead(const std::function<void(Connection&)>& fn, bool again) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(_options.readWaitMs);
    for (;;) {
        try {
            RunReadOnce(fn);
            return;
        } catch (const StoreUnavailable&) {
            if (!again || std::chrono::steady_clock::now() >= until) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void Database::RunReadOnce(const std::function<void(Connection&)>& fn) {
    std::unique_ptr<Connection> c;
    {
        std::unique_lock lock(_readMutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_options.readWaitMs);
        const auto available = [&] { return !_idleReaders.empty() || _maxReaders == 0 || _openReaders < _maxReaders; };
        if (!_readerFreed.wait_until(lock, deadline, available)) {
            throw StoreBusy("every database connection stayed busy for " + std::to_string(_options.readWaitMs) + " ms");
        }
        if (!_idleReaders.empty()) {
            c = std::move(_idleReaders.back());
            _idleReaders.pop_back();
            if (!Usable(*c)) c.reset();  // closed while idle (a failover): another in its slot
        } else {
            ++_openReaders;  // its slot, taken before the connection is made
        }
    }
    const auto dropped = [&] {
        c.reset();
        {
            const std::scoped_lock lock(_readMutex);
            --_openReaders;
        }
        _readerFreed.notify_one();
    };
    if (!c) {
        try {
            c = OpenReader();
        } catch (...) {
            dropped();
            throw;
        }
    }
    const auto giveBack = [&] {
        if (!Usable(*c)) return dropped();  // a lost connection is dropped; the next read opens another
        {
            const std::scoped_lock lock(_readMutex);
            _idleReaders.push_back(std::move(c));
        }
        _readerFreed.notify_one();
    };
    try {
        BeginRead(*c);
    } catch (...) {
        dropped();
        throw;
    }
    try {
        fn(*c);
    } catch (...) {
        try {
            EndRead(*c);
            giveBack();
        } catch (...) {
            dropped();  // the connection is in an unknown state
        }
        throw;
    }
    try {
        EndRead(*c);
    } catch (...) {
        dropped();
        throw;
    }
    giveBack();
}

// Must not be called on the writer thread, from a job or a callback: the wait below would block
// the very thread that has to end it.
void Database::Write(std::function<void(Connection&)> fn, std::function<void()> committed) {
    std::promise<void> done;
    std::future<void> result = done.get_future();
    WriteAsync(std::move(fn), std::move(committed), [&done](std::exception_ptr error) {
        if (error) {
            done.set_exception(error);
        } else {
            done.set_value();
        }
    });
    result.get();
}

void Database::WriteAsync(std::function<void(Connection&)> fn, std::function<void()> committed,
                          std::function<void(std::exception_ptr)> finished) {
    auto job = std::make_unique<Job>(Job{std::move(fn), std::move(committed), std::move(finished), nullptr});
    {
        const std::scoped_lock lock(_queueMutex);
        if (_stopping || _threads.empty()) throw StoreError("the database is shutting down");
        _queue.push_back(std::move(job));
    }
    _queueChanged.notify_one();
}

void Database::Stop() {
    {
        const std::scoped_lock lock(_queueMutex);
        if (_stopped) return;
        _stopping = true;
        _stopped = true;
    }
    _queueChanged.notify_all();
    for (std::thread& t : _threads) t.join();
    _threads.clear();
}

void Database::WriterLoop(Connection& c) {
    std::vector<std::unique_ptr<Job>> batch;
    for (;;) {
        {
            std::unique_lock lock(_queueMutex);
            _queueChanged.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;  // stopping, and every queued job is done
            // A share of what is queued, so that the other writers' connections work meanwhile.
            const std::size_t share = std::min(_options.maxBatch, (_queue.size() + _writers.size() - 1) / _writers.size());
            while (!_queue.empty() && batch.size() < share) {
                batch.push_back(std::move(_queue.front()));
                _queue.pop_front();
            }
            if (!_queue.empty()) _queueChanged.notify_one();
        }
        CommitBatch(c, batch);
        for (const auto& job : batch) {
            try {
                job->finished(job->error);
            } catch (...) {
                // A caller's reply failed; the writes themselves are done.
            }
        }
        batch.clear();
    }
}

void Database::CommitBatch(Connection& c, std::vector<std::unique_ptr<Job>>& batch) {
    std::unique_lock<std::mutex> committing;
    std::optional<std::chrono::steady_clock::time_point> lostSince;
    for (int conflicts = 0;;) {
        committing = {};
        const Outcome outcome = TryBatch(c, batch, conflicts + 1 == kMaxAttempts, committing);
        if (outcome == Outcome::Done) break;
        if (outcome == Outcome::Lost) {
            // Nothing was committed: the batch runs again once a primary answers, for as long as
            // a request may wait; then every job is answered "unavailable".
            const auto now = std::chrono::steady_clock::now();
            if (!lostSince) lostSince = now;
            if (now - *lostSince >= std::chrono::milliseconds(_options.readWaitMs)) {
                const auto error = std::make_exception_ptr(StoreUnavailable("the database is unavailable (failing over)"));
                for (const auto& job : batch) {
                    if (!job->failed) job->error = error;
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            try {
                Reconnect(c);
            } catch (const StoreError&) {
                // Not yet: tried again on the next round.
            }
            continue;
        }
        if (outcome == Outcome::Conflict) {
            // Another process's transaction won a conflict: start over on a fresh snapshot.
            ++conflicts;
            thread_local std::minstd_rand jitter{std::random_device{}()};
            const int pauseMs = std::min(conflicts, 10) + static_cast<int>(jitter() % static_cast<unsigned>(conflicts + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        // A job failed where savepoints are dear: the others run again without it.
    }
    // Still in turn: no later commit is applied before these.
    for (const auto& job : batch) {
        if (job->committed && !job->error) job->committed();
    }
}

// One run of the batch.
Database::Outcome Database::TryBatch(Connection& c, std::vector<std::unique_ptr<Job>>& batch, bool lastAttempt,
                                     std::unique_lock<std::mutex>& committing) {
    auto& notes = c.Notes();
    notes.clear();
    const bool savepoints = CheapSavepoints();
    bool commitSent = false;  // from here on, whether the batch committed may be unknown
    for (const auto& job : batch) {
        if (!job->failed) job->error = nullptr;
    }
    try {
        if (!Usable(c)) Reconnect(c);
        BeginWrite(c);
        for (const auto& job : batch) {
            if (job->failed) continue;
            const std::size_t mark = notes.size();
            if (savepoints) c.Prepare("SAVEPOINT job").Run();
            try {
                job->fn(c);
                if (savepoints) c.Prepare("RELEASE job").Run();
            } catch (...) {
                try {
                    throw;
                } catch (const StoreUnavailable&) {
                    throw;  // the connection's failure, not the job's
                } catch (const StoreError& e) {
                    if (e.Retryable() && !lastAttempt) throw;
                } catch (...) {
                }
                job->error = std::current_exception();
                job->failed = true;
                notes.resize(mark);
                if (!savepoints) {
                    Rollback(c);
                    notes.clear();
                    return Outcome::JobFailed;
                }
                c.ResetBusy();
                c.Prepare("ROLLBACK TO job").Run();
                c.Prepare("RELEASE job").Run();
            }
        }
        c.ResetBusy();
        if (!notes.empty()) Publish(c, notes);
        committing = std::unique_lock(_commitMutex);
        commitSent = true;
        Commit(c);
    } catch (const StoreError& e) {
        if (committing) committing.unlock();
        Rollback(c);
        notes.clear();
        // Unavailable before COMMIT was sent, or after and then found not committed: run again.
        const bool notCommitted = !commitSent || dynamic_cast<const StoreNotCommitted*>(&e) != nullptr;
        if (notCommitted && dynamic_cast<const StoreUnavailable*>(&e) != nullptr) return Outcome::Lost;
        if (e.Retryable() && !lastAttempt) return Outcome::Conflict;
        // Nothing of this batch is durable: every job fails, none is acknowledged.
        const std::exception_ptr error = std::current_exception();
        for (const auto& job : batch) job->error = error;
        return Outcome::Done;
    }
    notes.clear();
    return Outcome::Done;
}

}  // namespace pt::server::store
