#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pt::server::store {

// A storage failure: the server's fault, never the client's. `Retryable` ones (a conflict with
// another process's transaction) are retried by the writer with a fresh snapshot.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what, bool retryable = false)
        : std::runtime_error(what), _retryable(retryable) {}
    bool Retryable() const { return _retryable; }

private:
    bool _retryable;
};

// A row the statement would have written breaks a constraint (a key already taken): the
// request conflicts with what is stored, which no retry changes once retries are spent.
class StoreConflict : public StoreError {
public:
    using StoreError::StoreError;
};

// Every pooled connection stayed in use for the whole wait: the server is overloaded for now,
// and the client may try again shortly.
class StoreBusy : public StoreError {
public:
    using StoreError::StoreError;
};

// The database cannot be reached or takes no writes for now (its primary is failing over):
// the client may try again shortly. Thrown before a COMMIT was sent, nothing was written.
class StoreUnavailable : public StoreBusy {
public:
    using StoreBusy::StoreBusy;
};

// A COMMIT whose answer was lost, then found on the primary not to have committed (and no
// longer able to): the transaction may run again.
class StoreNotCommitted : public StoreUnavailable {
public:
    using StoreUnavailable::StoreUnavailable;
};

// One prepared statement with `?` placeholders, owned by its Connection. Bindings and results
// are cleared by Reset, which Connection::Prepare does on every call.
class Statement {
public:
    virtual ~Statement() = default;

    virtual Statement& Reset() = 0;
    virtual Statement& Bind(int index, std::string_view text) = 0;
    virtual Statement& Bind(int index, std::int64_t value) = 0;
    virtual Statement& BindNull(int index) = 0;

    // Steps once: true while a row is available.
    virtual bool Step() = 0;
    // Steps to the end (for statements without result rows).
    virtual void Run() = 0;

    enum class ColumnType { Null, Number, Text, Blob };
    virtual ColumnType Type(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual double Double(int column) const = 0;
    // Valid until the statement steps again or is reset.
    virtual std::string_view Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

// One connection to the store with a cache of prepared statements; used by one thread at a time.
// The SQL the services write runs on both stores as it stands; what differs is behind Database.
class Connection {
public:
    virtual ~Connection() = default;

    virtual void Exec(std::string_view sql) = 0;
    // The statement for `sql`, prepared once per connection and reset for reuse.
    virtual Statement& Prepare(std::string_view sql) = 0;
    // Rows changed by the last statement run.
    virtual std::int64_t Changes() const = 0;
    // Resets every statement still stepping, so that none holds the transaction open.
    virtual void ResetBusy() = 0;

    // Until this write transaction ends, waits out every other process's transaction that took
    // the same key: what they append is then numbered in the order it is committed.
    virtual void LockUntilCommit(std::int64_t key) = 0;

    // The next number of the store's counter `counter` (a fixed name of the schema's), in the
    // order asked for; a number is never handed out twice, though one may go unused.
    virtual std::int64_t NextNumber(std::string_view counter) = 0;

    // Tells the other server processes on the same store, once this write commits, that
    // `payload` changed (see Database::Subscribe). Dropped if the job fails.
    void Notify(std::string channel, std::string payload) { _notes.emplace_back(std::move(channel), std::move(payload)); }

    // The writer's bookkeeping of notes per job.
    std::vector<std::pair<std::string, std::string>>& Notes() { return _notes; }

private:
    std::vector<std::pair<std::string, std::string>> _notes;
};

}  // namespace pt::server::store
