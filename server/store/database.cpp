#include "server/store/database.h"

#include <sqlite3.h>

#include <algorithm>

namespace pt::server::store {
namespace {

constexpr const char* kSchema = R"SQL(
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
)SQL";

}  // namespace

Database::Lease::Lease(Database& database) : db(database) {
    {
        const std::scoped_lock lock(db._readMutex);
        if (!db._idleReaders.empty()) {
            connection = std::move(db._idleReaders.back());
            db._idleReaders.pop_back();
        }
    }
    if (!connection) connection = db.Open(false);
}

Database::Lease::~Lease() {
    const std::scoped_lock lock(db._readMutex);
    db._idleReaders.push_back(std::move(connection));
}

Database::Transaction::Transaction(Connection& c) : connection(c) {
    connection.Prepare("BEGIN").Run();
}

Database::Transaction::~Transaction() {
    // A statement left on a row keeps its snapshot past COMMIT; the next read would be stale.
    connection.ResetBusy();
    try {
        connection.Prepare("COMMIT").Run();
    } catch (const StoreError&) {
        // A read transaction has nothing to lose; make sure the connection is usable again.
        sqlite3_exec(connection.Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

Database::Database(Options options) : _options(std::move(options)) {
    _writer = Open(true);
    CreateSchema(*_writer);
    _thread = std::thread([this] { WriterLoop(); });
}

Database::~Database() {
    Stop();
}

std::unique_ptr<Connection> Database::Open(bool writer) const {
    auto c = std::make_unique<Connection>(_options.path, false);
    if (writer) {
        c->Exec("PRAGMA journal_mode=WAL");
        // FULL syncs the log at every commit: a commit that returned survives a power cut, not
        // only a crash of this process (NORMAL would lose the last commits on power loss). Group
        // commit makes that one sync per batch, not per write.
        c->Exec("PRAGMA synchronous=FULL");
        c->Exec("PRAGMA wal_autocheckpoint=4000");
        c->Exec("PRAGMA cache_size=-32000");
    } else {
        // Readers share the file through the OS page cache instead of a private cache each.
        c->Exec("PRAGMA cache_size=-2000");
        c->Exec("PRAGMA mmap_size=268435456");
    }
    return c;
}

void Database::CreateSchema(Connection& c) const {
    c.Exec(kSchema);
    // The ordered-query indexes: one of an older form, or of a field no longer ordered by, is
    // dropped; a missing one is built.
    std::vector<std::string> wanted;
    for (const std::string& child : _options.indexedChildren) wanted.push_back(_options.indexSql(child));
    std::vector<std::pair<std::string, std::string>> present;
    auto& list = c.Prepare(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tree' AND name LIKE 'tree\\_by\\_%' "
        "ESCAPE '\\'");
    while (list.Step()) present.emplace_back(list.Text(0), list.Text(1));
    list.Reset();
    for (const auto& [name, sql] : present) {
        if (std::find(wanted.begin(), wanted.end(), sql) == wanted.end()) c.Exec("DROP INDEX \"" + name + "\"");
    }
    for (const std::string& sql : wanted) {
        const bool built = std::any_of(present.begin(), present.end(), [&](const auto& p) { return p.second == sql; });
        if (!built) c.Exec(sql);
    }
    // Those indexes lead with the parent, so a plain index on it would only cost every write.
    c.Exec(wanted.empty() ? "CREATE INDEX IF NOT EXISTS tree_parent ON tree(parent)" : "DROP INDEX IF EXISTS tree_parent");
}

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
        if (_stopping) throw StoreError("the database is shutting down");
        _queue.push_back(std::move(job));
    }
    _queueChanged.notify_one();
}

void Database::Stop() {
    {
        const std::scoped_lock lock(_queueMutex);
        if (_stopping && !_thread.joinable()) return;
        _stopping = true;
    }
    _queueChanged.notify_all();
    if (_thread.joinable()) _thread.join();
}

void Database::WriterLoop() {
    std::vector<std::unique_ptr<Job>> batch;
    for (;;) {
        {
            std::unique_lock lock(_queueMutex);
            _queueChanged.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;  // stopping, and every queued job is done
            while (!_queue.empty() && batch.size() < _options.maxBatch) {
                batch.push_back(std::move(_queue.front()));
                _queue.pop_front();
            }
        }
        CommitBatch(batch);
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

void Database::CommitBatch(std::vector<std::unique_ptr<Job>>& batch) {
    Connection& c = *_writer;
    try {
        c.Prepare("BEGIN IMMEDIATE").Run();
        for (const auto& job : batch) {
            c.Prepare("SAVEPOINT job").Run();
            try {
                job->fn(c);
                c.Prepare("RELEASE job").Run();
            } catch (...) {
                job->error = std::current_exception();
                c.ResetBusy();
                c.Prepare("ROLLBACK TO job").Run();
                c.Prepare("RELEASE job").Run();
            }
        }
        c.ResetBusy();
        c.Prepare("COMMIT").Run();
    } catch (const StoreError&) {
        // Nothing of this batch is durable: every job fails, none is acknowledged.
        const std::exception_ptr error = std::current_exception();
        sqlite3_exec(c.Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
        for (const auto& job : batch) job->error = error;
        return;
    }
    for (const auto& job : batch) {
        if (job->committed && !job->error) job->committed();
    }
}

}  // namespace pt::server::store
