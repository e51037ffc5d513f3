// links: pt_server
// Where the time of one uncached ordered query goes, in this process without HTTP: the weekly
// top-50 over 100,000 entries with the reply cache off, next to its parts (the read transaction
// alone, the structure checks, the index walk alone). Run bench/server_load.sh for the
// figures over HTTP.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "common/time.h"
#include "server/store/sqlite.h"
#include "server/tree/tree_store.h"

namespace {

using nlohmann::json;
using pt::server::store::Connection;
using Database = pt::server::store::SqliteDatabase;
using pt::server::tree::TreeStore;

constexpr int kEntries = 100000;

struct Fixture {
    Fixture() {
        folder = std::filesystem::temp_directory_path() / ("pt_bench_query_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        db = std::make_unique<Database>(pt::server::store::Database::Options{.path = (folder / "q.db").string(),
                                                          .indexedChildren = {"ScoreCount"}});
        std::mt19937 random(42);
    // Entries of the current weekly period: the weekly job archives older ones at start.
    const std::int64_t now = pt::common::UnixMillisNow();
        db->Write([&](Connection& c) {
            for (int i = 0; i < kEntries; ++i) {
                const std::string id = "bench" + std::to_string(i);
                TreeStore::WriteIn(c, {"Scores", "Run", id},
                                   json{{"Id", id}, {"ScoreCount", random() % 1000000}, {"Name", "Player " + std::to_string(i)},
                                        {"TimeStamp", now}});
            }
        });
        tree = std::make_unique<TreeStore>(*db, 0);
    }
    ~Fixture() {
        tree.reset();
        db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::unique_ptr<Database> db;
    std::unique_ptr<TreeStore> tree;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_Top50Uncached(benchmark::State& state) {
    Fixture& f = Shared();
    std::size_t bytes = 0;
    for (auto _ : state) bytes += f.tree->QueryLast({"Scores", "Run"}, "ScoreCount", 50).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Top50Uncached);

void BM_ReadTransactionOnly(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) f.db->Read([](Connection&) {});
}
BENCHMARK(BM_ReadTransactionOnly);

void BM_IndexWalkOnly(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string sql = f.db->OrderedQuerySql("ScoreCount");
    for (auto _ : state) {
        f.db->Read([&](Connection& c) {
            auto& stmt = c.Prepare(sql);
            stmt.Bind(1, std::string_view("Scores/Run")).Bind(2, std::int64_t{50});
            std::size_t n = 0;
            while (stmt.Step()) n += stmt.Text(1).size();
            benchmark::DoNotOptimize(n);
        });
    }
}
BENCHMARK(BM_IndexWalkOnly);

}  // namespace

BENCHMARK_MAIN();
