#include "server/tree/tree_store.h"

#include <algorithm>

namespace pt::server::tree {
namespace {

using nlohmann::json;
using store::Connection;

constexpr std::size_t kMaxCachedQueries = 64;

// Rows strictly below `prefix` have paths in [prefix + "/", prefix + "0"): '0' follows '/'.
std::string Below(const std::string& prefix) { return prefix.empty() ? std::string() : prefix + "/"; }
std::string BelowEnd(const std::string& prefix) { return prefix.empty() ? std::string("\x7f") : prefix + "0"; }

std::string ParentOf(const Path& path) {
    return Join(path, path.size() - 1);
}

struct Row {
    std::size_t depth;  // number of keys of the row's path
    json value;
};

// The stored row at `path` or above it, if any.
std::optional<Row> FindCovering(Connection& c, const Path& path) {
    auto& stmt = c.Prepare("SELECT value FROM tree WHERE path = ?");
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
        stmt.Reset().Bind(1, Join(path, depth));
        if (stmt.Step()) return Row{depth, json::parse(stmt.Text(0))};
    }
    return std::nullopt;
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

std::string ChildrenBody(const std::vector<std::pair<std::string, json>>& children) {
    json list = json::array();
    for (const auto& [key, value] : children) list.push_back({{"key", key}, {"value", value}});
    return Dump(json{{"children", std::move(list)}});
}

}  // namespace

std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TreeStore::TreeStore(store::Database& db) : _db(db) {}

std::string TreeStore::OrderedQuerySql(const std::string& field) {
    return "SELECT path, value FROM tree WHERE parent = ? ORDER BY json_extract(value, '$.\"" + field +
           "\"') DESC, path DESC LIMIT ?";
}

std::string TreeStore::IndexSql(const std::string& field) {
    // The names come from the operator's options and are checked to be plain keys.
    return "CREATE INDEX IF NOT EXISTS \"tree_by_" + field + "\" ON tree(parent, json_extract(value, '$.\"" + field +
           "\"'))";
}

bool TreeStore::IsIndexed(const std::string& field) const {
    const auto& fields = _db.GetOptions().indexedChildren;
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

json TreeStore::Read(const Path& path) {
    return _db.Read([&](Connection& c) -> json {
        if (const auto row = FindCovering(c, path)) {
            const json* node = Descend(row->value, path, row->depth);
            return node != nullptr ? *node : json(nullptr);
        }
        return Assemble(c, path);
    });
}

std::string TreeStore::QueryLast(const Path& path, const std::string& field, std::size_t limit) {
    const std::string key = Join(path);
    std::uint64_t generation = 0;
    {
        const std::scoped_lock lock(_cacheMutex);
        for (const CachedQuery& q : _cache) {
            if (q.path == key && q.field == field && q.limit == limit) return q.body;
        }
        generation = _generation;
    }
    std::string body = RunQuery(path, field, limit);
    const std::scoped_lock lock(_cacheMutex);
    if (generation == _generation) {
        if (_cache.size() >= kMaxCachedQueries) _cache.erase(_cache.begin());
        _cache.push_back({key, field, limit, body});
    }
    return body;
}

std::string TreeStore::RunQuery(const Path& path, const std::string& field, std::size_t limit) {
    return _db.Read([&](Connection& c) -> std::string {
        const std::string parent = Join(path);
        const bool covered = FindCovering(c, path).has_value();
        auto& deeper = c.Prepare("SELECT 1 FROM tree WHERE parent > ? AND parent < ? LIMIT 1");
        deeper.Bind(1, Below(parent)).Bind(2, BelowEnd(parent));
        if (!covered && !deeper.Step()) {
            // Every child is a row of this parent: walk the index from the top.
            auto& stmt = c.Prepare(OrderedQuerySql(field));
            stmt.Bind(1, parent).Bind(2, static_cast<std::int64_t>(limit));
            std::vector<std::pair<std::string, json>> children;
            const std::size_t skip = parent.empty() ? 0 : parent.size() + 1;
            while (stmt.Step()) {
                children.emplace_back(std::string(stmt.Text(0).substr(skip)), json::parse(stmt.Text(1)));
            }
            std::reverse(children.begin(), children.end());
            return ChildrenBody(children);
        }
        // The node was written whole, or its children have parts written separately: sort in memory.
        json node;
        if (const auto row = FindCovering(c, path)) {
            const json* found = Descend(row->value, path, row->depth);
            node = found != nullptr ? *found : json(nullptr);
        } else {
            node = Assemble(c, path);
        }
        std::vector<std::pair<std::string, json>> children;
        if (node.is_object()) {
            for (auto it = node.begin(); it != node.end(); ++it) children.emplace_back(it.key(), it.value());
        }
        std::sort(children.begin(), children.end(),
                  [&](const auto& a, const auto& b) { return ChildLess(a, b, field); });
        if (children.size() > limit) children.erase(children.begin(), children.end() - static_cast<long>(limit));
        return ChildrenBody(children);
    });
}

void TreeStore::WriteIn(Connection& c, const Path& path, const json& value) {
    if (path.empty()) {
        // The root: replace everything with one row per top-level key.
        c.Prepare("DELETE FROM tree").Run();
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) WriteIn(c, Path{it.key()}, it.value());
        }
        return;
    }
    if (auto row = FindCovering(c, path); row && row->depth < path.size()) {
        // Merge into the row above.
        json* node = &row->value;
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
        json merged = std::move(row->value);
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
    _db.Write([&](Connection& c) { WriteIn(c, path, value); });
    Invalidate(Join(path));
}

void TreeStore::WriteBatch(const std::vector<std::pair<Path, json>>& writes) {
    _db.Write([&](Connection& c) {
        for (const auto& [path, value] : writes) WriteIn(c, path, value);
    });
    for (const auto& [path, value] : writes) Invalidate(Join(path));
}

void TreeStore::Invalidate(const std::string& written) {
    const auto related = [&](const std::string& q) {
        // One is the other, or lies under it.
        const auto under = [](const std::string& a, const std::string& b) {
            return b.empty() || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/');
        };
        return q == written || under(q, written) || under(written, q);
    };
    const std::scoped_lock lock(_cacheMutex);
    ++_generation;
    std::erase_if(_cache, [&](const CachedQuery& q) { return related(q.path); });
}

}  // namespace pt::server::tree
