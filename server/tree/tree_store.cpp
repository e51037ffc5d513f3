#include "server/tree/tree_store.h"

#include <algorithm>
#include <cmath>

namespace pt::server::tree {
namespace {

using nlohmann::json;
using store::Connection;

// Rows strictly below `prefix` have paths in [prefix + "/", prefix + "0"): '0' follows '/'.
std::string Below(const std::string& prefix) { return prefix.empty() ? std::string() : prefix + "/"; }
std::string BelowEnd(const std::string& prefix) { return prefix.empty() ? std::string("\x7f") : prefix + "0"; }

std::string ParentOf(const Path& path) { return Join(path, path.size() - 1); }

// Paths up to this depth are looked up in one statement.
constexpr std::size_t kMaxStatementDepth = 8;

struct Row {
    std::size_t depth;  // number of keys of the row's path
    std::string text;   // its value, decoded only where needed
    json Value() const { return json::parse(text); }
};

// The stored row at `path` or above it, if any.
std::optional<Row> FindCovering(Connection& c, const Path& path) {
    // One statement for every depth (one round trip to a database server): a path sorts before
    // the paths below it, so the first row is the highest.
    static const std::vector<std::string> kSql = [] {
        std::vector<std::string> sql(kMaxStatementDepth + 1);
        for (std::size_t depth = 1; depth <= kMaxStatementDepth; ++depth) {
            std::string marks = "?";
            for (std::size_t i = 1; i < depth; ++i) marks += ", ?";
            sql[depth] = "SELECT path, value FROM tree WHERE path IN (" + marks + ") ORDER BY path LIMIT 1";
        }
        return sql;
    }();
    if (path.empty()) return std::nullopt;
    if (path.size() > kMaxStatementDepth) {
        auto& stmt = c.Prepare("SELECT value FROM tree WHERE path = ?");
        for (std::size_t depth = 1; depth <= path.size(); ++depth) {
            stmt.Reset().Bind(1, Join(path, depth));
            if (stmt.Step()) return Row{depth, std::string(stmt.Text(0))};
        }
        return std::nullopt;
    }
    auto& stmt = c.Prepare(kSql[path.size()]);
    for (std::size_t depth = 1; depth <= path.size(); ++depth) stmt.Bind(static_cast<int>(depth), Join(path, depth));
    if (!stmt.Step()) return std::nullopt;
    const std::string_view found = stmt.Text(0);
    const auto depth = static_cast<std::size_t>(std::count(found.begin(), found.end(), '/')) + 1;
    return Row{depth, std::string(stmt.Text(1))};
}

// Numbers are compared as doubles here; SQLite compares large integers exactly.
bool Exact(double number) { return std::abs(number) <= 9007199254740992.0; }

// True when every child of `path` is a row of its own: no row holds the node or lies above it,
// and none lies deeper than its children.
bool IsPlain(Connection& c, const Path& path) {
    if (FindCovering(c, path)) return false;
    const std::string node = Join(path);
    auto& deeper = c.Prepare("SELECT 1 FROM tree WHERE parent > ? AND parent < ? LIMIT 1");
    deeper.Bind(1, Below(node)).Bind(2, BelowEnd(node));
    return !deeper.Step();
}

const json* Descend(const json& value, const Path& path, std::size_t from) {
    const json* node = &value;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (!node->is_object()) return nullptr;
        const auto it = node->find(path[i]);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

json Assemble(Connection& c, const Path& path) {
    const std::string prefix = Join(path);
    auto& stmt = c.Prepare("SELECT path, value FROM tree WHERE path > ? AND path < ? ORDER BY path");
    stmt.Bind(1, Below(prefix)).Bind(2, BelowEnd(prefix));
    json out = nullptr;
    const std::size_t skip = prefix.empty() ? 0 : prefix.size() + 1;
    while (stmt.Step()) {
        const std::string_view rowPath = stmt.Text(0).substr(skip);
        json* node = &out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t slash = rowPath.find('/', start);
            const std::string key(rowPath.substr(start, slash - start));
            if (!node->is_object()) *node = json::object();
            node = &(*node)[key];
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        *node = json::parse(stmt.Text(1));
    }
    return out;
}

// Orders like the index does: missing and null first, then numbers (booleans as 0 and 1),
// then strings, then objects and arrays; ties by key.
int Rank(const json* v) {
    if (v == nullptr || v->is_null()) return 0;
    if (v->is_number() || v->is_boolean()) return 1;
    if (v->is_string()) return 2;
    return 3;
}

bool ChildLess(const std::pair<std::string, json>& a, const std::pair<std::string, json>& b, const std::string& f) {
    const json* va = a.second.is_object() && a.second.contains(f) ? &a.second[f] : nullptr;
    const json* vb = b.second.is_object() && b.second.contains(f) ? &b.second[f] : nullptr;
    const int ra = Rank(va);
    const int rb = Rank(vb);
    if (ra != rb) return ra < rb;
    if (ra == 1) {
        const double da = va->is_boolean() ? (va->get<bool>() ? 1.0 : 0.0) : va->get<double>();
        const double db = vb->is_boolean() ? (vb->get<bool>() ? 1.0 : 0.0) : vb->get<double>();
        if (da != db) return da < db;
    } else if (ra == 2 && *va != *vb) {
        return va->get_ref<const std::string&>() < vb->get_ref<const std::string&>();
    } else if (ra == 3 && *va != *vb) {
        return Dump(*va) < Dump(*vb);
    }
    return a.first < b.first;
}

json ReadIn(Connection& c, const Path& path) {
    if (const auto row = FindCovering(c, path)) {
        const json value = row->Value();
        const json* node = Descend(value, path, row->depth);
        return node != nullptr ? *node : json(nullptr);
    }
    return Assemble(c, path);
}

std::string ChildrenBody(const std::vector<std::pair<std::string, json>>& children) {
    json list = json::array();
    for (const auto& [key, value] : children) list.push_back({{"key", key}, {"value", value}});
    return Dump(json{{"children", std::move(list)}});
}

}  // namespace

std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

constexpr const char* kTreeChannel = "pt_tree";

TreeStore::TreeStore(store::Database& db, std::size_t cachedQueries) : _db(db), _maxCached(cachedQueries) {
    if (_maxCached > 0) _db.Subscribe(kTreeChannel, [this](const std::string& path) { ChangedElsewhere(path); });
}

namespace {

// Longest summary of a written value a note carries; a longer one is left out.
constexpr std::size_t kMaxNoteSummaryBytes = 512;

// What another process needs to know of a write: its path, then (after a space; keys hold
// none) the written value with only its top-level scalars, an object or array member standing
// as {} and a deletion as null. Without a summary any held reply it touches is dropped.
std::string Note(const Path& path, const json& value) {
    std::string note = Join(path);
    if (path.empty() || value.is_array()) return note;
    json summary = value;
    if (value.is_object()) {
        for (auto& member : summary) {
            if (member.is_object() || member.is_array()) member = json::object();
        }
    }
    const std::string text = Dump(summary);
    if (text.size() <= kMaxNoteSummaryBytes) note += ' ' + text;
    return note;
}

}  // namespace

void TreeStore::ChangedElsewhere(const std::string& note) {
    const auto under = [](const std::string& a, const std::string& b) {
        return b.empty() || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/');
    };
    const std::size_t space = note.find(' ');
    const std::string path = note.substr(0, space);
    std::optional<json> summary;
    if (space != std::string::npos) {
        summary = json::parse(note.substr(space + 1), nullptr, false);
        if (summary->is_discarded()) summary.reset();
    }
    const std::scoped_lock lock(_cacheMutex);
    ++_generation;  // a reply being read across this write is not kept either
    if (note == "*") {
        _cache.clear();
        return;
    }
    std::erase_if(_cache, [&](const CachedQuery& q) {
        if (q.path == path || under(q.path, path)) return true;  // at or above the node
        if (!under(path, q.path)) return false;                  // elsewhere
        const std::size_t keyStart = q.path.empty() ? 0 : q.path.size() + 1;
        if (path.find('/', keyStart) != std::string::npos || !summary) return true;
        return !Unaffected(q, path.substr(keyStart), *summary);
    });
}

bool TreeStore::Unaffected(const CachedQuery& q, const std::string& key, const json& summary) {
    if (!q.exact) return false;
    const auto held = std::find_if(q.children.begin(), q.children.end(), [&](const Child& c) { return c.key == key; });
    if (held != q.children.end()) return false;
    // A child not held is below every held one (or, when all are held, not there at all).
    if (summary.is_null()) return true;
    if (q.all || q.children.empty()) return false;
    const std::optional<SortKey> sort = SortOf(summary, q.field);
    return sort && Less(Child{.key = key, .sort = *sort, .value = {}}, q.children.front());
}

bool TreeStore::IsIndexed(const std::string& field) const {
    const auto& fields = _db.GetOptions().indexedChildren;
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

bool TreeStore::Holds(const Path& path, const std::string& field, std::size_t limit) {
    const std::string key = Join(path);
    const std::scoped_lock lock(_cacheMutex);
    return std::any_of(_cache.begin(), _cache.end(),
                       [&](const CachedQuery& q) { return q.path == key && q.field == field && q.limit == limit; });
}

json TreeStore::Read(const Path& path) {
    return _db.Read([&](Connection& c) { return ReadIn(c, path); });
}

std::string TreeStore::QueryLast(const Path& path, const std::string& field, std::size_t limit) {
    return std::string(QueryLastReady(path, field, limit)->Body());
}

std::shared_ptr<const http::ReadyReply> TreeStore::QueryLastReady(const Path& path, const std::string& field, std::size_t limit) {
    const std::string key = Join(path);
    std::uint64_t generation = 0;
    {
        const std::scoped_lock lock(_cacheMutex);
        for (const CachedQuery& q : _cache) {
            if (q.path == key && q.field == field && q.limit == limit) return q.reply;
        }
        generation = _generation;
    }
    CachedQuery q = RunQuery(path, field, limit);
    std::shared_ptr<const http::ReadyReply> reply = q.reply;
    if (_maxCached == 0) return reply;
    const std::scoped_lock lock(_cacheMutex);
    if (generation == _generation) {
        if (_cache.size() >= _maxCached) _cache.erase(_cache.begin());
        _cache.push_back(std::move(q));
    }
    return reply;
}

bool TreeStore::Less(const Child& a, const Child& b) {
    if (a.sort.rank != b.sort.rank) return a.sort.rank < b.sort.rank;
    if (a.sort.rank == 1 && a.sort.number != b.sort.number) return a.sort.number < b.sort.number;
    if (a.sort.rank == 2 && a.sort.text != b.sort.text) return a.sort.text < b.sort.text;
    return a.key < b.key;
}

std::shared_ptr<const http::ReadyReply> TreeStore::Body(const std::vector<Child>& children) {
    std::size_t size = 16;
    for (const Child& child : children) size += child.key.size() + child.value.size() + 24;
    std::string out;
    out.reserve(size);
    out += R"({"children":[)";
    for (const Child& child : children) {
        if (&child != children.data()) out += ',';
        // Stored keys passed CheckKey, so they need no escaping; the value is stored JSON text.
        out += R"({"key":")";
        out += child.key;
        out += R"(","value":)";
        out += child.value;
        out += '}';
    }
    out += "]}";
    return http::MakeReadyReply(out);
}

TreeStore::CachedQuery TreeStore::RunQuery(const Path& path, const std::string& field, std::size_t limit) {
    CachedQuery q{.path = Join(path), .field = field, .limit = limit, .exact = true};
    _db.Read([&](Connection& c) {
        const std::string& parent = q.path;
        if (IsPlain(c, path)) {
            // Every child is a row of this parent: walk the index from the top. The rows are
            // copied as stored; decoding them is what made this query slow.
            auto& stmt = c.Prepare(_db.OrderedQuerySql(field));
            stmt.Bind(1, parent).Bind(2, static_cast<std::int64_t>(limit));
            const std::size_t skip = parent.empty() ? 0 : parent.size() + 1;
            q.children.reserve(limit);
            while (stmt.Step()) {
                Child child{.key = std::string(stmt.Text(0).substr(skip)), .sort = {}, .value = std::string(stmt.Text(1))};
                // The field as a number, else as text (SQLite gives one value in both columns).
                if (stmt.Type(2) == store::Statement::ColumnType::Number) {
                    child.sort = {1, stmt.Double(2), {}};
                    if (!Exact(child.sort.number)) q.exact = false;
                } else if (!stmt.IsNull(3)) {
                    child.sort = {2, 0, std::string(stmt.Text(3))};
                }
                q.children.push_back(std::move(child));
            }
            std::reverse(q.children.begin(), q.children.end());
            q.all = q.children.size() < limit;
            q.reply = Body(q.children);
            return;
        }
        // The node was written whole, or its children have parts written separately: sort in memory.
        q.exact = false;
        json node;
        if (const auto row = FindCovering(c, path)) {
            const json value = row->Value();
            const json* found = Descend(value, path, row->depth);
            node = found != nullptr ? *found : json(nullptr);
        } else {
            node = Assemble(c, path);
        }
        std::vector<std::pair<std::string, json>> children;
        if (node.is_object()) {
            for (auto it = node.begin(); it != node.end(); ++it) children.emplace_back(it.key(), it.value());
        }
        std::sort(children.begin(), children.end(), [&](const auto& a, const auto& b) { return ChildLess(a, b, field); });
        if (children.size() > limit) children.erase(children.begin(), children.end() - static_cast<long>(limit));
        q.reply = http::MakeReadyReply(ChildrenBody(children));
    });
    return q;
}

std::optional<TreeStore::SortKey> TreeStore::SortOf(const json& value, const std::string& field) {
    if (!value.is_object()) return SortKey{};
    const auto it = value.find(field);
    if (it == value.end() || it->is_null()) return SortKey{};
    if (it->is_number()) {
        const double number = it->get<double>();
        if (!Exact(number)) return std::nullopt;
        return SortKey{1, number, {}};
    }
    if (it->is_boolean()) return SortKey{1, it->get<bool>() ? 1.0 : 0.0, {}};
    if (it->is_string()) return SortKey{2, 0, it->get<std::string>()};
    return std::nullopt;  // SQLite orders objects as their JSON text: not worth copying
}

bool TreeStore::Update(CachedQuery& q, const std::string& key, const json& value) {
    std::vector<Child>& held = q.children;
    // Every child not held sorts below the lowest held one (unless all are held).
    const std::optional<Child> lowest = q.all || held.empty() ? std::nullopt : std::optional<Child>(held.front());
    const auto old = std::find_if(held.begin(), held.end(), [&](const Child& c) { return c.key == key; });
    const bool wasHeld = old != held.end();
    if (wasHeld) held.erase(old);
    if (value.is_null()) {
        if (!wasHeld) return true;
        if (!q.all) return false;  // a held child gone: the next one is unknown
        q.reply = Body(held);
        return true;
    }
    const std::optional<SortKey> sort = SortOf(value, q.field);
    if (!sort) return false;
    Child child{.key = key, .sort = *sort, .value = Dump(value)};
    if (lowest && Less(child, *lowest)) return !wasHeld;  // below every held child: no change, or unknown
    held.insert(std::upper_bound(held.begin(), held.end(), child, Less), std::move(child));
    if (held.size() > q.limit) {
        held.erase(held.begin());
        q.all = false;
    }
    q.reply = Body(held);
    return true;
}

void TreeStore::Committed(const Path& path, const json& value) {
    const std::string written = Join(path);
    const auto under = [](const std::string& a, const std::string& b) {
        return b.empty() || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/');
    };
    const std::scoped_lock lock(_cacheMutex);
    ++_generation;
    try {
        std::erase_if(_cache, [&](CachedQuery& q) {
            if (q.path == written || under(q.path, written)) return true;  // at or above the node
            if (!under(written, q.path)) return false;                     // elsewhere
            const bool child = written.find('/', q.path.empty() ? 0 : q.path.size() + 1) == std::string::npos;
            return !(q.exact && child && Update(q, path.back(), value));
        });
    } catch (...) {
        _cache.clear();  // a reply that could not be updated must not be served
    }
}

void TreeStore::WriteIn(Connection& c, const Path& path, const json& value) {
    c.Notify(kTreeChannel, Note(path, value));
    if (path.empty()) {
        // The root: replace everything with one row per top-level key.
        c.Prepare("DELETE FROM tree").Run();
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) WriteIn(c, Path{it.key()}, it.value());
        }
        return;
    }
    if (!value.is_null() && path.size() <= kMaxStatementDepth) {
        // The usual writes in one statement (one round trip to a database server): a score
        // overwriting its row, or a new row, where no row lies above it and none below it.
        static const std::vector<std::string> kSql = [] {
            std::vector<std::string> sql(kMaxStatementDepth + 1);
            std::string marks;
            for (std::size_t depth = 1; depth <= kMaxStatementDepth; ++depth) {
                sql[depth] = "INSERT INTO tree (path, parent, value) SELECT ?, ?, ? WHERE ";
                if (!marks.empty()) sql[depth] += "NOT EXISTS (SELECT 1 FROM tree WHERE path IN (" + marks + ")) AND ";
                sql[depth] +=
                    "NOT EXISTS (SELECT 1 FROM tree WHERE path > ? AND path < ?) "
                    "ON CONFLICT (path) DO UPDATE SET value = excluded.value";
                marks += marks.empty() ? "?" : ", ?";
            }
            return sql;
        }();
        const std::string full = Join(path);
        auto& upsert = c.Prepare(kSql[path.size()]);
        upsert.Bind(1, full).Bind(2, ParentOf(path)).Bind(3, Dump(value));
        int at = 4;
        for (std::size_t depth = 1; depth < path.size(); ++depth) upsert.Bind(at++, Join(path, depth));
        upsert.Bind(at, Below(full)).Bind(at + 1, BelowEnd(full));
        upsert.Run();
        if (c.Changes() == 1) return;
    }
    auto row = FindCovering(c, path);
    if (row && row->depth == path.size() && !value.is_null()) {
        // The usual score write: the row is there, and no row lies under a row.
        c.Prepare("UPDATE tree SET value = ? WHERE path = ?").Bind(1, Dump(value)).Bind(2, Join(path)).Run();
        return;
    }
    if (row && row->depth < path.size()) {
        // Merge into the row above.
        json merged = row->Value();
        json* node = &merged;
        for (std::size_t i = row->depth; i + 1 < path.size(); ++i) {
            if (!node->is_object()) *node = json::object();
            node = &(*node)[path[i]];
        }
        if (!node->is_object()) *node = json::object();
        if (value.is_null()) {
            node->erase(path.back());
        } else {
            (*node)[path.back()] = value;
        }
        const std::string rowPath = Join(path, row->depth);
        PrepareValue(merged, row->depth, 0, Limits{});  // drops the empty objects a delete may leave
        if (merged.is_null()) {
            c.Prepare("DELETE FROM tree WHERE path = ?").Bind(1, rowPath).Run();
        } else {
            c.Prepare("UPDATE tree SET value = ? WHERE path = ?").Bind(1, Dump(merged)).Bind(2, rowPath).Run();
        }
        return;
    }
    const std::string full = Join(path);
    c.Prepare("DELETE FROM tree WHERE path = ?").Bind(1, full).Run();
    c.Prepare("DELETE FROM tree WHERE path > ? AND path < ?").Bind(1, Below(full)).Bind(2, BelowEnd(full)).Run();
    if (!value.is_null()) {
        c.Prepare("INSERT INTO tree (path, parent, value) VALUES (?, ?, ?)")
            .Bind(1, full)
            .Bind(2, ParentOf(path))
            .Bind(3, Dump(value))
            .Run();
    }
}

void TreeStore::Write(const Path& path, const json& value) {
    _db.Write([&](Connection& c) { WriteIn(c, path, value); }, [&] { Committed(path, value); });
}

void TreeStore::WriteBatch(const std::vector<std::pair<Path, json>>& writes) {
    _db.Write(
        [&](Connection& c) {
            for (const auto& [path, value] : writes) WriteIn(c, path, value);
        },
        [&] {
            for (const auto& [path, value] : writes) Committed(path, value);
        });
}

std::vector<bool> TreeStore::WriteAndDeleteIfUnchanged(const std::vector<std::pair<Path, json>>& writes,
                                                       const std::vector<std::pair<Path, json>>& deletes) {
    std::vector<bool> deleted;
    _db.Write(
        [&](Connection& c) {
            for (const auto& [path, value] : writes) WriteIn(c, path, value);
            // Looked at inside the write transaction: SQLite lets no other writer in until it
            // ends, and on PostgreSQL a row another transaction changes meanwhile fails this one
            // (REPEATABLE READ), which then runs again and sees the change.
            deleted.assign(deletes.size(), false);
            for (std::size_t i = 0; i < deletes.size(); ++i) {
                if (ReadIn(c, deletes[i].first) != deletes[i].second) continue;
                WriteIn(c, deletes[i].first, nullptr);
                deleted[i] = true;
            }
        },
        [&] {
            for (const auto& [path, value] : writes) Committed(path, value);
            for (std::size_t i = 0; i < deletes.size(); ++i) {
                if (deleted[i]) Committed(deletes[i].first, nullptr);
            }
        });
    return deleted;
}

void TreeStore::WriteAsync(Path path, json value, std::function<void(std::exception_ptr)> finished) {
    const auto write = std::make_shared<std::pair<Path, json>>(std::move(path), std::move(value));
    _db.WriteAsync([write](Connection& c) { WriteIn(c, write->first, write->second); },
                   [this, write] { Committed(write->first, write->second); }, std::move(finished));
}

}  // namespace pt::server::tree
