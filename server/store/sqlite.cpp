#include "server/store/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pt::server::store {
namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    if (db != nullptr && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_CONSTRAINT) {
        throw StoreConflict(std::string(what) + ": " + sqlite3_errmsg(db));
    }
    throw StoreError(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(_stmt);
}

// A reset leaves the bindings in place, hence the second call. The first one's result is ignored
// because it only repeats an error Step has already thrown.
Statement& SqliteStatement::Reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    return *this;
}

// Indexes count from 1, and a statement that is on a row must be reset first, as SQLite refuses to
// bind it. SQLITE_TRANSIENT has SQLite copy the text, so `text` may end after the call.
Statement& SqliteStatement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(_db, "bind");
    }
    return *this;
}

Statement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) Fail(_db, "bind");
    return *this;
}

Statement& SqliteStatement::BindNull(int index) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) Fail(_db, "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string sql = sqlite3_sql(_stmt) != nullptr ? sqlite3_sql(_stmt) : "";
    sqlite3_reset(_stmt);
    Fail(_db, "step \"" + sql.substr(0, 60) + "\"");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

// Ask for the type before Text or Int: SQLite leaves it undefined once a value has been converted.
Statement::ColumnType SqliteStatement::Type(int column) const {
    switch (sqlite3_column_type(_stmt, column)) {
        case SQLITE_NULL: return ColumnType::Null;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return ColumnType::Number;
        case SQLITE_TEXT: return ColumnType::Text;
        default: return ColumnType::Blob;
    }
}

double SqliteStatement::Double(int column) const {
    return sqlite3_column_double(_stmt, column);
}

// SQLite converts as it reads: NULL gives 0 and 2.9 gives 2. IsNull tells NULL from a real 0.
std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

std::string_view SqliteStatement::Text(int column) const {
    // The length is asked for after the text, so that it counts the bytes of the converted UTF-8.
    // NULL comes back as an empty view, like an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))};
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::string& path, bool readOnly) {
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                      SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StoreError("open " + path + ": " + message);
    }
    // A locked database is waited for up to 5 seconds before a call fails as busy.
    sqlite3_busy_timeout(_db, 5000);
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses to close while statements are left, so they are finalized first.
    _statements.clear();
    sqlite3_close(_db);
}

// Runs all the statements in `sql`, which the schema steps need; Prepare compiles only the first
// one.
void SqliteConnection::Exec(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("exec \"" + std::string(sql.substr(0, 60)) + "\": " + message);
    }
}

// The same text gives the same Statement each time. Preparing it again while its rows are being
// read resets it and loses the place, so nested uses need different SQL.
Statement& SqliteConnection::Prepare(std::string_view sql) {
    const auto it = _statements.find(sql);
    if (it != _statements.end()) return it->second->Reset();
    const std::string key(sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        Fail(_db, "prepare \"" + key.substr(0, 60) + "\"");
    }
    auto& slot = _statements[key];
    slot = std::make_unique<SqliteStatement>(_db, stmt);
    return *slot;
}

void SqliteConnection::ResetBusy() {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(_db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(_db, stmt)) {
        if (sqlite3_stmt_busy(stmt) != 0) sqlite3_reset(stmt);
    }
}

std::int64_t SqliteConnection::NextNumber(std::string_view counter) {
    auto& next = Prepare("UPDATE counters SET value = value + 1 WHERE name = ? RETURNING value");
    next.Bind(1, counter);
    if (!next.Step()) throw StoreError("no counter " + std::string(counter));
    const std::int64_t value = next.Int(0);
    next.Reset();
    return value;
}

std::int64_t SqliteConnection::Changes() const { return sqlite3_changes64(_db); }

namespace {

// The schema, one step per version; a step once released is never changed.
const std::vector<const char*> kSteps = {
    R"SQL(
CREATE TABLE IF NOT EXISTS tree (
  path TEXT PRIMARY KEY,
  parent TEXT NOT NULL,
  value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  display_name TEXT NOT NULL,
  email TEXT NOT NULL,
  photo_url TEXT,
  provider_id TEXT NOT NULL,
  games_player_id TEXT UNIQUE,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS remote_config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS games_players (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS games_secrets (
  hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  expires_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS games_scores (
  board TEXT NOT NULL,
  player_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY (board, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS games_scores_rank ON games_scores(board, score DESC, updated_ms);
CREATE TABLE IF NOT EXISTS push_devices (
  token TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL UNIQUE,
  first_seq INTEGER NOT NULL,
  cursor INTEGER NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_messages (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  device TEXT,
  message_id TEXT NOT NULL,
  sender TEXT NOT NULL,
  type TEXT NOT NULL,
  data TEXT NOT NULL,
  error TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS push_messages_device ON push_messages(device, seq);
CREATE TABLE IF NOT EXISTS analytics_events (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  client_ms INTEGER,
  received_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS analytics_events_name ON analytics_events(name, received_ms);
CREATE TABLE IF NOT EXISTS analytics_event_ids (
  user_id TEXT NOT NULL,
  event_id TEXT NOT NULL,
  PRIMARY KEY (user_id, event_id)
) WITHOUT ROWID;
)SQL",
    // Board ties by a number the server hands out in report order, not by the clock (two reports
    // in one millisecond kept no order); earlier rows keep theirs by their time.
    R"SQL(
ALTER TABLE games_scores ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;
UPDATE games_scores SET seq = updated_ms;
DROP INDEX IF EXISTS games_scores_rank;
CREATE INDEX games_scores_rank ON games_scores(board, score DESC, seq);
CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO counters (name, value) SELECT 'games_scores_seq', COALESCE(MAX(seq), 0) FROM games_scores;
)SQL",
    // Refresh tokens of one sign-in share a family, revoked whole when a used one comes back.
    R"SQL(
ALTER TABLE tokens ADD COLUMN family TEXT;
CREATE INDEX tokens_family ON tokens(family);
CREATE INDEX tokens_user ON tokens(user_id);
)SQL",
    // The operator's console: what the operator changed, devices linked to the user signed in
    // when they registered, and counts per day read by time received.
    R"SQL(
CREATE TABLE audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at_ms INTEGER NOT NULL,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  details TEXT NOT NULL
);
ALTER TABLE push_devices ADD COLUMN user_id TEXT;
CREATE INDEX push_devices_user ON push_devices(user_id);
CREATE INDEX analytics_events_received ON analytics_events(received_ms);
)SQL",
};

// The pid holding a whole-file lock on `fd`'s file, from the kernel's table of locks; 0 if unknown.
long LockHolder(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4321 08:01:1234567 0 EOF"
        std::istringstream in(line);
        std::string number, type, mode, access, file;
        long pid = 0;
        if (!(in >> number >> type >> mode >> access >> pid >> file) || type != "FLOCK") continue;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
        if (inode == st.st_ino && major == ::major(st.st_dev) && minor == ::minor(st.st_dev)) return pid;
    }
    return 0;
}

// One process per file: a second one would serve replies held in its memory that the first's
// writes never update, and both would run the weekly job. flock() leaves SQLite's own
// (fcntl) locks alone; the descriptor stays open for the process's life.
int LockFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw StoreError("open " + path + ": " + std::strerror(errno));
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    const long holder = error == EWOULDBLOCK ? LockHolder(fd) : 0;
    close(fd);
    if (error != EWOULDBLOCK) throw StoreError("lock " + path + ": " + std::strerror(error));
    throw StoreError("the database file " + path + " is in use by another process (" +
                     (holder > 0 ? "pid " + std::to_string(holder) : std::string("pid unknown")) +
                     "): one pockettrio-server per SQLite file; several processes share a PostgreSQL database");
}

// For `score` this gives json_extract(value, '$."score"'). Query and index both take it from here,
// because SQLite uses an index on an expression only where the query has the same expression.
std::string FieldExpression(const std::string& field) {
    // The names come from the operator's options and are checked to be plain keys.
    return "json_extract(value, '$.\"" + field + "\"')";
}

}  // namespace

SqliteDatabase::SqliteDatabase(Options options) : Database(std::move(options)), _lockFd(LockFile(GetOptions().path)) {
    std::unique_ptr<SqliteConnection> writer;
    try {
        writer = Open(true);
    } catch (...) {
        close(_lockFd);
        throw;
    }
    writer->Prepare("BEGIN IMMEDIATE").Run();
    try {
        // Files made before the schema was numbered hold version 1's tables already: its
        // statements leave what exists alone.
        Migrate(*writer, kSteps, "INTEGER");
        SyncIndexes(*writer,
                    "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tree' AND "
                    "name LIKE 'tree\\_by\\_%' ESCAPE '\\'",
                    {});
        writer->Prepare("COMMIT").Run();
    } catch (...) {
        Rollback(*writer);
        writer.reset();
        close(_lockFd);
        throw;
    }
    std::vector<std::unique_ptr<Connection>> writers;
    writers.push_back(std::move(writer));
    StartWriters(std::move(writers));
}

SqliteDatabase::~SqliteDatabase() {
    Stop();
    // Closing a descriptor of the file drops this process's fcntl locks on it: SQLite's first.
    CloseConnections();
    close(_lockFd);
}

std::unique_ptr<SqliteConnection> SqliteDatabase::Open(bool writer) const {
    auto c = std::make_unique<SqliteConnection>(GetOptions().path, false);
    if (writer) {
        // WAL lets readers keep their snapshot while the writer commits. The mode is stored in the
        // file, so readers do not set it.
        c->Exec("PRAGMA journal_mode=WAL");
        // FULL syncs the log at every commit: a commit that returned survives a power cut, not
        // only a crash of this process (NORMAL would lose the last commits on power loss). Group
        // commit makes that one sync per batch, not per write.
        c->Exec("PRAGMA synchronous=FULL");
        c->Exec("PRAGMA wal_autocheckpoint=4000");
        // Negative sizes are in KiB: about 32 MB here, about 2 MB for a reader.
        c->Exec("PRAGMA cache_size=-32000");
    } else {
        // Readers share the file through the OS page cache instead of a private cache each.
        c->Exec("PRAGMA cache_size=-2000");
        c->Exec("PRAGMA mmap_size=268435456");
    }
    return c;
}

std::unique_ptr<Connection> SqliteDatabase::OpenReader() {
    return Open(false);
}

void SqliteDatabase::BeginRead(Connection& c) {
    c.Prepare("BEGIN").Run();
}

void SqliteDatabase::EndRead(Connection& c) {
    // A statement left on a row keeps its snapshot past COMMIT; the next read would be stale.
    c.ResetBusy();
    try {
        c.Prepare("COMMIT").Run();
    } catch (const StoreError&) {
        // A read transaction has nothing to lose; make sure the connection is usable again.
        Rollback(c);
    }
}

void SqliteDatabase::BeginWrite(Connection& c) {
    // Waits for the write lock here, before any job has run, so none fails later when it turns
    // from reading to writing.
    c.Prepare("BEGIN IMMEDIATE").Run();
}

void SqliteDatabase::Commit(Connection& c) {
    c.Prepare("COMMIT").Run();
}

void SqliteDatabase::Rollback(Connection& c) noexcept {
    // Calls SQLite directly, since Exec throws and this must not. With no transaction open the
    // ROLLBACK fails, which changes nothing and is ignored.
    sqlite3_exec(static_cast<SqliteConnection&>(c).Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string SqliteDatabase::OrderedQuerySql(const std::string& field) const {
    const std::string expression = FieldExpression(field);
    // The field appears twice to fill both the number and the text column; here each holds the
    // stored value as it is. Equal fields are ordered by path, so the limit cuts at a fixed place.
    return "SELECT path, value, " + expression + ", " + expression + " FROM tree WHERE parent = ? ORDER BY " +
           expression + " DESC, path DESC LIMIT ?";
}

// With the parent fixed, walking this index backwards yields field and path descending, the order
// OrderedQuerySql asks for, so no sort is needed. Changing this text makes SyncIndexes rebuild the
// index at the next start.
std::string SqliteDatabase::IndexSql(const std::string& field) const {
    // The index carries the row's path and value, so the ordered query reads it alone, never the table.
    return "CREATE INDEX \"tree_by_" + field + "\" ON tree(parent, " + FieldExpression(field) + ", path, value)";
}


}  // namespace pt::server::store
