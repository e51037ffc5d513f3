#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/store/database.h"
#include "server/tree/path.h"

namespace pt::server::tree {

// The JSON tree kept in the "tree" table. A row holds the whole subtree at its path and no
// row lies under another, so a write replaces one row (or merges into the one row above it),
// and the children written one by one under a node ("Scores/Run/<id>") are rows of that
// parent, which the expression index on (parent, child field) orders without a scan.
class TreeStore {
public:
    explicit TreeStore(store::Database& db);

    // The value at `path`; null when there is none.
    nlohmann::json Read(const Path& path);

    // The last `limit` children of `path` in ascending order of their child `field`, as the
    // JSON text {"children":[{"key":…,"value":…},…]}. The field must be one of the indexed ones.
    std::string QueryLast(const Path& path, const std::string& field, std::size_t limit);

    // Replaces the value at `path` (null deletes it) and returns once durable.
    void Write(const Path& path, const nlohmann::json& value);

    // Several writes in one transaction: all of them or none, durable on return.
    void WriteBatch(const std::vector<std::pair<Path, nlohmann::json>>& writes);

    // The same, inside a writer job that already holds the write transaction.
    static void WriteIn(store::Connection& c, const Path& path, const nlohmann::json& value);

    bool IsIndexed(const std::string& field) const;

    // The ordered query over one node's child rows; it reads the expression exactly as the
    // index on that field declares it, which is what lets SQLite walk the index.
    static std::string OrderedQuerySql(const std::string& field);
    static std::string IndexSql(const std::string& field);

private:
    struct CachedQuery {
        std::string path;
        std::string field;
        std::size_t limit;
        std::string body;
    };

    std::string RunQuery(const Path& path, const std::string& field, std::size_t limit);
    void Invalidate(const std::string& writtenPath);

    store::Database& _db;
    // Replies to ordered queries, dropped when a write touches their node. `_generation`
    // counts writes, so a reply computed across a write is not cached.
    std::mutex _cacheMutex;
    std::vector<CachedQuery> _cache;
    std::uint64_t _generation = 0;
};

std::string Dump(const nlohmann::json& value);

}  // namespace pt::server::tree
