#include "server/store/sqlite.h"

#include <sqlite3.h>

namespace pt::server::store {
namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StoreError(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Statement::~Statement() {
    sqlite3_finalize(_stmt);
}

Statement& Statement::Reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) Fail(_db, "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) Fail(_db, "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string sql = sqlite3_sql(_stmt) != nullptr ? sqlite3_sql(_stmt) : "";
    sqlite3_reset(_stmt);
    Fail(_db, "step \"" + sql.substr(0, 60) + "\"");
}

void Statement::Run() {
    while (Step()) {
    }
}

Statement::ColumnType Statement::Type(int column) const {
    switch (sqlite3_column_type(_stmt, column)) {
        case SQLITE_NULL: return ColumnType::Null;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return ColumnType::Number;
        case SQLITE_TEXT: return ColumnType::Text;
        default: return ColumnType::Blob;
    }
}

double Statement::Double(int column) const {
    return sqlite3_column_double(_stmt, column);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

std::string_view Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))};
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& path, bool readOnly) {
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                      SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StoreError("open " + path + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
}

Connection::~Connection() {
    _statements.clear();
    sqlite3_close(_db);
}

void Connection::Exec(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("exec \"" + std::string(sql.substr(0, 60)) + "\": " + message);
    }
}

Statement& Connection::Prepare(std::string_view sql) {
    const auto it = _statements.find(sql);
    if (it != _statements.end()) return it->second->Reset();
    const std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        Fail(_db, "prepare \"" + key.substr(0, 60) + "\"");
    }
    auto& slot = _statements[key];
    slot = std::make_unique<Statement>(_db, stmt);
    return *slot;
}

void Connection::ResetBusy() {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(_db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(_db, stmt)) {
        if (sqlite3_stmt_busy(stmt) != 0) sqlite3_reset(stmt);
    }
}

std::int64_t Connection::Changes() const {
    return sqlite3_changes64(_db);
}

}  // namespace pt::server::store
