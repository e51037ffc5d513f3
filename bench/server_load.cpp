// links: pt_server
// Load on the backend over loopback: requests per second and p50/p99 latency for the weekly
// top-50 query over 100,000 entries (as the server under test answers it: with its held replies,
// unless it runs with --query-cache 0), durable writes, a 90/10 mix of top-50 reads and score
// writes, and guest sign-in, next to /healthz measured in the same run as the baseline of the
// HTTP layer alone.
//
// By default the server runs in this process with all its threads pinned to CPU 0 and the
// load threads on the other CPUs. `--server HOST:PORT` drives a server started elsewhere
// (bench/server_load.sh starts one under taskset); `--populate PATH N` only fills a database
// (a SQLite file, or a postgresql:// address) with N weekly entries and exits. Other flags go
// to Google Benchmark.
//
// Durable writes go to keys of their own (BenchWrites/c<connection>/n<k>, with the operator's
// key), so that every acknowledged one can be read back one by one; score writes (alone, and
// in the mix) overwrite each user's entry, whose last acknowledged value must be there. `--acknowledged FILE`
// records them all; `--verify FILE`, run against the server after a restart, reads every one
// back and prints "lost=N of M".
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/api/server.h"
#include "common/time.h"
#include "server/store/database.h"
#include "server/tree/tree_store.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100000;
constexpr int kConnections = 64;
constexpr auto kDuration = std::chrono::seconds(3);
constexpr const char* kTopQuery = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50";

std::string g_host = "127.0.0.1";
int g_port = 0;
std::string g_adminKey = "bench-admin-key-0123456789";

void PinTo(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

bool g_local = true;

// The CPUs this process may use, less CPU 0 when the server runs here on it.
std::vector<int> LoadCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = g_local ? 1 : 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
    if (cpus.empty()) cpus.push_back(0);
    return cpus;
}

void Populate(const std::string& path, int entries) {
    const auto store = pt::server::store::OpenDatabase({.path = path, .indexedChildren = {"ScoreCount"}});
    auto& db = *store;
    std::mt19937 random(42);
    // Entries of the current weekly period: the weekly job archives older ones at start.
    const std::int64_t now = pt::common::UnixMillisNow();
    db.Write([&](pt::server::store::Connection& c) {
        for (int i = 0; i < entries; ++i) {
            const std::string id = "bench" + std::to_string(i);
            pt::server::tree::TreeStore::WriteIn(
                c, {"Scores", "Run", id},
                json{{"Id", id}, {"ScoreCount", random() % 1000000}, {"Name", "Player " + std::to_string(i)},
                     {"TimeStamp", now}});
        }
    });
}

// The server under test, in this process, pinned to CPU 0.
class LocalServer {
public:
    LocalServer() {
        _folder = std::filesystem::temp_directory_path() / ("pt_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        const std::string db = (_folder / "bench.db").string();
        Populate(db, kEntries);
        std::atomic<int> port = 0;
        _thread = std::thread([this, db, &port] {
            PinTo({0});
            pt::server::ServerOptions options;
            options.host = "127.0.0.1";
            options.port = 0;
            options.dbPath = db;
            options.adminKey = g_adminKey;
            _server = std::make_unique<pt::server::Server>(options);
            port = _server->Bind();
            _server->Run();
        });
        while (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g_port = port;
    }
    ~LocalServer() {
        _server->Stop();
        _thread.join();
        _server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    std::filesystem::path _folder;
    std::unique_ptr<pt::server::Server> _server;
    std::thread _thread;
};

httplib::Client NewClient() {
    httplib::Client client(g_host, g_port);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    client.set_read_timeout(30, 0);
    return client;
}

struct User {
    std::string token;
    std::string id;
    int lastAcknowledged = -1;  // the score of this user's last acknowledged write
};

std::vector<User>& Users() {
    static std::vector<User> users = [] {
        std::vector<User> list;
        httplib::Client client = NewClient();
        for (int i = 0; i < kConnections; ++i) {
            const auto res = client.Post("/v1/auth/guest", "", "application/json");
            if (!res || res->status != 200) throw std::runtime_error("guest sign-in failed");
            const json body = json::parse(res->body);
            list.push_back({body["idToken"], body["user"]["userId"]});
        }
        return list;
    }();
    return users;
}

// The acknowledged durable writes: per connection, the numbers k of BenchWrites/c<i>/n<k>.
std::vector<std::vector<int>> g_acknowledgedKeys(kConnections);

enum class Kind { Health, Top, Write, ScoreWrite, Mixed, SignIn };

json ScoreEntry(const User& user, int score) {
    return {{"Id", user.id}, {"ScoreCount", score}, {"Name", "Bench"}, {"TimeStamp", {{"$serverTime", true}}}};
}

// One request of `kind` for connection `i`; true when answered 200.
bool Request(Kind kind, int i, httplib::Client& client, User& user, int& counter, std::mt19937& random) {
    if (kind == Kind::Health) {
        const auto res = client.Get("/healthz");
        return res && res->status == 200;
    }
    if (kind == Kind::SignIn) {
        const auto res = client.Post("/v1/auth/guest", "", "application/json");
        return res && res->status == 200;
    }
    if (kind == Kind::Write) {
        const int n = ++counter;
        const auto res = client.Put("/v1/tree/BenchWrites/c" + std::to_string(i) + "/n" + std::to_string(n),
                                    {{"Authorization", "Bearer " + g_adminKey}}, ScoreEntry(user, n).dump(),
                                    "application/json");
        const bool ok = res && res->status == 200;
        if (ok) g_acknowledgedKeys[static_cast<std::size_t>(i)].push_back(n);
        return ok;
    }
    const httplib::Headers auth = {{"Authorization", "Bearer " + user.token}};
    if (kind == Kind::Top || (kind == Kind::Mixed && random() % 10 != 0)) {
        const auto res = client.Get(kTopQuery, auth);
        return res && res->status == 200;
    }
    const int score = ++counter;
    const auto res = client.Put("/v1/tree/Scores/Run/" + user.id, auth, ScoreEntry(user, score).dump(), "application/json");
    const bool ok = res && res->status == 200;
    if (ok) user.lastAcknowledged = score;
    return ok;
}

// Reads back every acknowledged write listed in `file`; returns {lost, acknowledged}.
std::pair<long, long> Verify(const std::string& file) {
    std::ifstream in(file);
    httplib::Client client = NewClient();
    client.set_read_timeout(120, 0);
    const auto all = client.Get("/v1/tree/BenchWrites", {{"Authorization", "Bearer " + g_adminKey}});
    if (!all || all->status != 200) throw std::runtime_error("cannot read BenchWrites back");
    const json written = json::parse(all->body);
    long lost = 0;
    long total = 0;
    std::string kind;
    while (in >> kind) {
        if (kind == "key") {
            std::string connection;
            int n = 0;
            in >> connection >> n;
            ++total;
            const auto c = written.is_object() ? written.find(connection) : written.end();
            if (c == written.end() || !c->contains("n" + std::to_string(n))) ++lost;
        } else if (kind == "score") {
            std::string id;
            std::string token;
            int score = 0;
            in >> id >> token >> score;
            ++total;
            const auto res = client.Get("/v1/tree/Scores/Run/" + id, {{"Authorization", "Bearer " + token}});
            if (!res || res->status != 200 || json::parse(res->body).value("ScoreCount", -1) < score) ++lost;
        }
    }
    return {lost, total};
}

void SaveAcknowledged(const std::string& file) {
    std::ofstream out(file);
    for (std::size_t i = 0; i < g_acknowledgedKeys.size(); ++i) {
        for (const int n : g_acknowledgedKeys[i]) out << "key c" << i << " " << n << "\n";
    }
    for (const User& user : Users()) {
        if (user.lastAcknowledged >= 0) out << "score " << user.id << " " << user.token << " " << user.lastAcknowledged << "\n";
    }
}

void RunLoad(benchmark::State& state, Kind kind, int connections) {
    std::vector<User>& users = Users();
    const std::vector<int> cpus = LoadCpus();
    for (auto _ : state) {
        std::vector<std::vector<float>> latencies(static_cast<std::size_t>(connections));
        std::atomic<long> failures = 0;
        std::atomic<bool> measuring = false;
        std::atomic<bool> done = false;
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i) {
            threads.emplace_back([&, i] {
                PinTo({cpus[static_cast<std::size_t>(i) % cpus.size()]});
                httplib::Client client = NewClient();
                User& user = users[static_cast<std::size_t>(i) % users.size()];
                int counter = kind == Kind::Write ? static_cast<int>(g_acknowledgedKeys[static_cast<std::size_t>(i)].size())
                                                  : std::max(user.lastAcknowledged, 0);
                std::mt19937 random(static_cast<unsigned>(i));
                auto& mine = latencies[static_cast<std::size_t>(i)];
                mine.reserve(200000);
                while (!done) {
                    const auto start = Clock::now();
                    const bool ok = Request(kind, i, client, user, counter, random);
                    if (!measuring) continue;
                    if (!ok) ++failures;
                    mine.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // connections open, caches warm
        measuring = true;
        const auto start = Clock::now();
        std::this_thread::sleep_for(kDuration);
        measuring = false;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        done = true;
        for (std::thread& t : threads) t.join();
        state.SetIterationTime(seconds);

        std::vector<float> all;
        for (const auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        const auto at = [&](double q) {
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * static_cast<double>(all.size())))] / 1000.0;
        };
        state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["failed"] = static_cast<double>(failures);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest = {argv[0]};
    std::string external;
    std::string acknowledged;
    std::string verify;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--populate" && i + 2 < argc) {
            Populate(argv[i + 1], std::stoi(argv[i + 2]));
            return 0;
        }
        if (arg == "--server" && i + 1 < argc) {
            external = argv[++i];
        } else if (arg == "--admin-key-file" && i + 1 < argc) {
            std::ifstream(argv[++i]) >> g_adminKey;
        } else if (arg == "--acknowledged" && i + 1 < argc) {
            acknowledged = argv[++i];
        } else if (arg == "--verify" && i + 1 < argc) {
            verify = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    std::unique_ptr<LocalServer> local;
    if (external.empty()) {
        local = std::make_unique<LocalServer>();
    } else {
        g_local = false;
        const std::size_t colon = external.rfind(':');
        g_host = external.substr(0, colon);
        g_port = std::stoi(external.substr(colon + 1));
    }
    if (!verify.empty()) {
        const auto [lost, total] = Verify(verify);
        std::cout << "lost=" << lost << " of " << total << " acknowledged writes\n";
        return lost == 0 ? 0 : 1;
    }
    const auto add = [](const char* name, Kind kind, int connections) {
        benchmark::RegisterBenchmark(name, [kind, connections](benchmark::State& s) { RunLoad(s, kind, connections); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    };
    add("healthz_baseline/64conn", Kind::Health, kConnections);
    add("top50_of_100k/64conn", Kind::Top, kConnections);
    add("durable_writes_own_keys/64conn", Kind::Write, kConnections);
    add("score_writes_durable/64conn", Kind::ScoreWrite, kConnections);
    add("mixed_90top50_10score/64conn", Kind::Mixed, kConnections);
    add("guest_signin/16conn", Kind::SignIn, 16);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!acknowledged.empty()) {
        SaveAcknowledged(acknowledged);
    } else {
        // In this process there is no restart: read them back from the live server.
        const std::string file = (std::filesystem::temp_directory_path() / ("pt_bench_ack_" + std::to_string(::getpid()))).string();
        SaveAcknowledged(file);
        const auto [lost, total] = Verify(file);
        std::filesystem::remove(file);
        std::cout << "lost=" << lost << " of " << total << " acknowledged writes (read back from the live server)\n";
    }
    return 0;
}
