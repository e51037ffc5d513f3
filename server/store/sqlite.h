#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pt::server::store {

// A storage failure: the server's fault, never the client's.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement, reset on every Bind… chain start. Owned by its Connection.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Reset();
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);

    // Steps once: true while a row is available.
    bool Step();
    // Steps to the end (for statements without result rows).
    void Run();

    enum class ColumnType { Null, Number, Text, Blob };
    ColumnType Type(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string_view Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};

// One SQLite connection with a cache of prepared statements; used by one thread at a time.
class Connection {
public:
    Connection(const std::string& path, bool readOnly);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(std::string_view sql);
    // The statement for `sql`, prepared once per connection and reset for reuse.
    Statement& Prepare(std::string_view sql);
    std::int64_t Changes() const;
    // Resets every statement still stepping, so that none holds the transaction open.
    void ResetBusy();

    sqlite3* Raw() const { return _db; }

private:
    // Looked up by the SQL text as given, without building a string per call.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* _db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> _statements;
};

}  // namespace pt::server::store
