#pragma once

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>

#include "server/store/database.h"

struct pg_conn;
struct pg_result;

namespace pt::server::store {

class PostgresConnection;

class PostgresStatement : public Statement {
public:
    PostgresStatement(PostgresConnection& c, std::string name) : _c(c), _name(std::move(name)) {}
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    Statement& Reset() override;
    Statement& Bind(int index, std::string_view text) override;
    Statement& Bind(int index, std::int64_t value) override;
    Statement& BindNull(int index) override;
    bool Step() override;
    void Run() override;
    ColumnType Type(int column) const override;
    std::int64_t Int(int column) const override;
    double Double(int column) const override;
    std::string_view Text(int column) const override;
    bool IsNull(int column) const override;

private:
    void Execute();
    void Slot(int index);

    PostgresConnection& _c;
    std::string _name;
    std::vector<std::string> _values;
    std::vector<bool> _null;
    pg_result* _result = nullptr;
    int _rows = 0;
    int _row = -1;
};

// One libpq connection; statements are prepared on the server once per connection.
class PostgresConnection : public Connection {
public:
    PostgresConnection(const std::string& address, const std::string& password);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void Exec(std::string_view sql) override;
    Statement& Prepare(std::string_view sql) override;
    std::int64_t Changes() const override { return _changes; }
    void ResetBusy() override {}
    void LockUntilCommit(std::int64_t key) override;
    std::int64_t NextNumber(std::string_view counter) override;

    // Runs `sql` and returns its command tag ("COMMIT", "ROLLBACK", …).
    std::string Command(std::string_view sql);
    bool Ok() const;
    void Reconnect();

    // A read connection ends its transaction and opens the next one without waiting for either
    // (one round trip per read instead of three): the results are taken before its next command.
    // A transaction takes its snapshot at its first statement, so one left open holds none.
    void EndAndBeginRead();
    // True (once) when EndAndBeginRead opened the transaction this read is to use.
    bool TakeBegunRead();
    // Takes the results of what EndAndBeginRead sent.
    void Drain();
    pg_conn* Raw() const { return _conn; }

    // A note (pg_notify's channel and payload) to send with the next commit.
    void QueueNotify(std::string channel, std::string payload) { _notifies.emplace_back(std::move(channel), std::move(payload)); }
    void ForgetNotifies() { _notifies.clear(); }
    // Sends the queued notes, COMMIT and then `begin` (the next write transaction, which holds no
    // snapshot until its first statement) in one pipeline: one round trip. Returns COMMIT's tag
    // ("ROLLBACK" when the transaction had failed). `mark`, when given, is first inserted into
    // commit_marks (with `atMs`), in the same pipeline.
    std::string CommitAndBegin(const char* begin, const std::string* mark = nullptr, std::int64_t atMs = 0);
    // True (once) when CommitAndBegin opened the transaction this write is to use.
    bool TakeBegunWrite();

    // Throws the StoreError for a failed result (and clears it).
    [[noreturn]] void Fail(pg_result* result, std::string_view what);

private:
    friend class PostgresStatement;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    void Setup();

    pg_conn* _conn = nullptr;
    std::int64_t _changes = 0;
    bool _pending = false;    // results of EndAndBeginRead not yet taken
    bool _readBegun = false;  // the next read's transaction is open
    bool _writeBegun = false;  // the next write's transaction is open
    std::vector<std::pair<std::string, std::string>> _notifies;
    std::unordered_map<std::string, std::unique_ptr<PostgresStatement>, TextHash, std::equal_to<>> _statements;
};

// A PostgreSQL database that several server processes may share: writes of each process
// go through its writers (Options::writers), in REPEATABLE READ transactions that a conflict with
// another process retries; notes reach the other processes through LISTEN/NOTIFY; locks are
// advisory locks held by a connection of their own.
class PostgresDatabase : public Database {
public:
    explicit PostgresDatabase(Options options);
    ~PostgresDatabase() override;

    void Stop() override;
    void Subscribe(const std::string& channel, std::function<void(const std::string&)> fn) override;
    std::unique_ptr<JobLock> TryLock(std::int64_t key) override;
    std::string OrderedQuerySql(const std::string& field) const override;
    std::string IndexSql(const std::string& field) const override;
    const char* Kind() const override { return "postgresql"; }

protected:
    std::unique_ptr<Connection> OpenReader() override;
    void BeginRead(Connection& c) override;
    void EndRead(Connection& c) override;
    void BeginWrite(Connection& c) override;
    void Commit(Connection& c) override;
    void Rollback(Connection& c) noexcept override;
    bool CheapSavepoints() const override { return false; }
    bool Usable(Connection& c) override;
    void Reconnect(Connection& c) override;
    void Publish(Connection& c, const std::vector<std::pair<std::string, std::string>>& notes) override;

private:
    std::unique_ptr<PostgresConnection> Connect() const;
    // Whether the transaction that inserted `mark` committed, once a primary answers: true, or
    // StoreNotCommitted, or (not known within the wait) StoreUnavailable.
    void FindCommit(PostgresConnection& c, const std::string& mark);
    void ListenLoop();
    void Deliver(const std::string& channel, const std::string& payload);

    std::string _password;
    std::string _origin;                    // this process's mark on its notes, so it skips its own
    std::atomic<std::int64_t> _commits{0};  // numbers this process's commit marks

    std::mutex _listenMutex;  // the listening connection and the subscribers
    std::unique_ptr<PostgresConnection> _listener;
    std::map<std::string, std::vector<std::function<void(const std::string&)>>> _subscribers;
    std::atomic<bool> _stopListening{false};
    std::thread _listenThread;
};

// Refuses an address that carries a password: it belongs in a file, not on a command line.
void CheckPostgresAddress(const std::string& address);

}  // namespace pt::server::store
