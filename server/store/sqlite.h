#pragma once

#include <string>
#include <unordered_map>

#include "server/store/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pt::server::store {

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    Statement& Reset() override;
    Statement& Bind(int index, std::string_view text) override;
    Statement& Bind(int index, std::int64_t value) override;
    Statement& BindNull(int index) override;
    bool Step() override;
    void Run() override;
    ColumnType Type(int column) const override;
    std::int64_t Int(int column) const override;
    double Double(int column) const override;
    // SQLite may free this text on the next step or reset, so callers that keep it must copy it
    // first, as the tree code does.
    std::string_view Text(int column) const override;
    bool IsNull(int column) const override;

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& path, bool readOnly);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Exec(std::string_view sql) override;
    Statement& Prepare(std::string_view sql) override;
    std::int64_t Changes() const override;
    void ResetBusy() override;
    // One process writes a SQLite file, through one writer: commits are already in order.
    void LockUntilCommit(std::int64_t) override {}
    std::int64_t NextNumber(std::string_view counter) override;

    sqlite3* Raw() const { return _db; }

private:
    // Looked up by the SQL text as given, without building a string per call.
    struct TextHash {
        using is_transparent = void;
        // Gives a std::string key and an equal std::string_view the same hash, which lookup by
        // view depends on.
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* _db = nullptr;
    // Members are destroyed after the destructor's body, so statements still held here outlive
    // whatever that body does to _db; sqlite3_close refuses while a statement is open.
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>, TextHash, std::equal_to<>> _statements;
};

// The SQLite file in WAL mode, used by one server process: it holds an exclusive lock on the
// file for its life, and a second process on the same file refuses to start.
class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(Options options);
    ~SqliteDatabase() override;

    // The tree code binds the parent path as 1 and the row limit as 2, then reads path, value, the
    // field as a number and the field as text.
    std::string OrderedQuerySql(const std::string& field) const override;
    std::string IndexSql(const std::string& field) const override;
    const char* Kind() const override { return "sqlite"; }

protected:
    std::unique_ptr<Connection> OpenReader() override;
    void BeginRead(Connection& c) override;
    void EndRead(Connection& c) override;
    void BeginWrite(Connection& c) override;
    void Commit(Connection& c) override;
    void Rollback(Connection& c) noexcept override;
    bool CheapSavepoints() const override { return true; }
    bool Usable(Connection&) override { return true; }
    void Reconnect(Connection&) override {}

private:
    std::unique_ptr<SqliteConnection> Open(bool writer) const;

    int _lockFd = -1;
};

}  // namespace pt::server::store
