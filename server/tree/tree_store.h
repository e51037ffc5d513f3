#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/api/ready_reply.h"
#include "server/store/database.h"
#include "server/tree/path.h"

namespace pt::server::tree {

// The JSON tree kept in the "tree" table. A row holds the whole subtree at its path and no
// row lies under another, so a write replaces one row (or merges into the one row above it),
// and the children written one by one under a node ("Scores/Run/<id>") are rows of that
// parent, which the expression index on (parent, child field) orders without a scan.
class TreeStore {
public:
    // `cachedQueries` ordered-query replies are held (0 turns the cache off).
    explicit TreeStore(store::Database& db, std::size_t cachedQueries = 64);

    // The value at `path`; null when there is none.
    nlohmann::json Read(const Path& path);

    // The last `limit` children of `path` in ascending order of their child `field`, as the
    // JSON text {"children":[{"key":…,"value":…},…]}. The field must be one of the indexed ones.
    std::string QueryLast(const Path& path, const std::string& field, std::size_t limit);
    // The same reply ready to send: the held one itself when it is held, so no copy is made.
    std::shared_ptr<const http::ReadyReply> QueryLastReady(const Path& path, const std::string& field, std::size_t limit);

    // Replaces the value at `path` (null deletes it) and returns once durable.
    void Write(const Path& path, const nlohmann::json& value);

    // Several writes in one transaction: all of them or none, durable on return.
    void WriteBatch(const std::vector<std::pair<Path, nlohmann::json>>& writes);

    // Makes `writes`, and deletes each of `deletes` (a path and the value the caller read there)
    // only where it still holds that value, all in one transaction: a value written after the
    // caller's read is never removed on the strength of the old one. Returns which deletes were
    // made; durable on return.
    std::vector<bool> WriteAndDeleteIfUnchanged(const std::vector<std::pair<Path, nlohmann::json>>& writes,
                                                const std::vector<std::pair<Path, nlohmann::json>>& deletes);

    // The same without waiting: `finished` runs on the writer thread once the write is durable
    // (nullptr) or has failed. Throws store::StoreError at once when shutting down.
    void WriteAsync(Path path, nlohmann::json value, std::function<void(std::exception_ptr)> finished);

    // The same, inside a writer job that already holds the write transaction.
    static void WriteIn(store::Connection& c, const Path& path, const nlohmann::json& value);

    bool IsIndexed(const std::string& field) const;

    // True when QueryLast(path, field, limit) would answer from a held reply.
    bool Holds(const Path& path, const std::string& field, std::size_t limit);

private:
    // A child's place in the order: the class of its field (missing, number, text) and value,
    // as SQLite orders what json_extract returns; ties go by key.
    struct SortKey {
        int rank = 0;  // 0 missing or null, 1 number, 2 text
        double number = 0;
        std::string text;
    };
    struct Child {
        std::string key;
        SortKey sort;
        std::string value;  // the stored JSON text
    };
    struct CachedQuery {
        std::string path;
        std::string field;
        std::size_t limit;
        // Read from the index walk: `children` (ascending) can then be kept current on write.
        // Otherwise (a node sorted in memory) any related write drops the entry.
        bool exact = false;
        bool all = false;  // `children` holds every child of the node, not only the last `limit`
        std::vector<Child> children;
        std::shared_ptr<const http::ReadyReply> reply;
    };

    CachedQuery RunQuery(const Path& path, const std::string& field, std::size_t limit);
    // Applies a committed write to the held replies, in commit order.
    void Committed(const Path& path, const nlohmann::json& value);
    // Drops the held replies a write by another process, as its note tells it, may have changed.
    void ChangedElsewhere(const std::string& note);
    // True when a child `key` written elsewhere as `summary` (null: deleted) cannot change `q`:
    // it is not held, and it sorts below the lowest held child of a full reply.
    static bool Unaffected(const CachedQuery& q, const std::string& key, const nlohmann::json& summary);
    // A child's place for `field`; none where the cache does not follow it (objects, inexact numbers).
    static std::optional<SortKey> SortOf(const nlohmann::json& value, const std::string& field);
    static bool Update(CachedQuery& q, const std::string& key, const nlohmann::json& value);
    static bool Less(const Child& a, const Child& b);
    static std::shared_ptr<const http::ReadyReply> Body(const std::vector<Child>& children);

    store::Database& _db;
    std::size_t _maxCached;
    // Replies to ordered queries. A write to one of a reply's children updates it in place; a
    // write at, above or further below its node drops it; so does any such write by another
    // process on the same store, which its note tells. `_generation` counts the writes
    // applied, so a reply computed across a write is not kept.
    std::mutex _cacheMutex;
    std::vector<CachedQuery> _cache;
    std::uint64_t _generation = 0;
};

std::string Dump(const nlohmann::json& value);

}  // namespace pt::server::tree
