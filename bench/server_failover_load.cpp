// links: pt_server
// Signed-in players writing through a failover: each of --users guests writes, in turn, its Run
// score and its coin record (Users/<id>: Version and CurrencyCount), each with a number one
// higher than the last, for --seconds. A write not answered 200 is sent again, as the game does
// (after Retry-After when the reply names one). At the end it prints what was acknowledged,
// how the others were answered, and the longest time no write was acknowledged by anyone;
// `--acknowledged FILE` keeps each player's last acknowledged numbers, which `--verify FILE`
// (run later, against whichever primary there is then) reads back: "lost=N of M"; `--log FILE`
// keeps every acknowledged write, one "PATH NUMBER" a line, for a read-back of each of them.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string g_host = "127.0.0.1";
int g_port = 0;

httplib::Client NewClient() {
    httplib::Client client(g_host, g_port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(5, 0);
    // Longer than any wait the server has: a write still unanswered by then is counted as hung.
    client.set_read_timeout(40, 0);
    return client;
}

struct Player {
    std::string id;
    std::string token;
    long score = -1;  // the last acknowledged of each
    long coins = -1;
};

struct Counts {
    std::atomic<long> acknowledged{0};
    std::atomic<long> unavailable{0};  // 5xx with Retry-After
    std::atomic<long> otherErrors{0};  // any other status
    std::atomic<long> noReply{0};      // the connection failed
    std::atomic<long> hung{0};         // no reply within the read timeout
};

bool SignIn(Player& p) {
    httplib::Client client = NewClient();
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto res = client.Post("/v1/auth/guest", "", "application/json");
        if (res && res->status == 200) {
            const json body = json::parse(res->body);
            p.id = body["user"]["userId"];
            p.token = body["idToken"];
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Ack {
    long long atMs;
    bool score;
    long number;
};

void Play(Player& p, Clock::time_point start, Clock::time_point end, Counts& counts, std::vector<Ack>& acks) {
    httplib::Client client = NewClient();
    const httplib::Headers auth = {{"Authorization", "Bearer " + p.token}};
    long next = 0;
    bool scoreTurn = true;
    while (Clock::now() < end) {
        const std::string path = scoreTurn ? "/v1/tree/Scores/Run/" + p.id : "/v1/tree/Users/" + p.id;
        const json body = scoreTurn
                              ? json{{"Id", p.id}, {"ScoreCount", next}, {"Name", "Load"}, {"TimeStamp", {{"$serverTime", true}}}}
                              : json{{"Id", p.id}, {"Version", next}, {"CurrencyCount", next}};
        const auto sent = Clock::now();
        const auto res = client.Put(path, auth, body.dump(), "application/json");
        if (res && res->status == 200) {
            ++counts.acknowledged;
            acks.push_back({MsSince(start), scoreTurn, next});
            (scoreTurn ? p.score : p.coins) = next;
            if (!scoreTurn) ++next;
            scoreTurn = !scoreTurn;
            continue;
        }
        int pauseMs = 100;
        if (!res) {
            if (Clock::now() - sent >= std::chrono::seconds(39)) {
                ++counts.hung;
            } else {
                ++counts.noReply;
            }
            client.stop();
        } else if (res->status >= 500 && res->has_header("Retry-After")) {
            ++counts.unavailable;
            pauseMs = 1000 * std::max(1, std::atoi(res->get_header_value("Retry-After").c_str()));
        } else {
            ++counts.otherErrors;
            std::cerr << "status " << res->status << ": " << res->body.substr(0, 200) << "\n";
        }
        // The same record again, as the game sends it again.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(
            pauseMs, std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()))));
    }
}

long Verify(const std::string& file, long& total) {
    std::ifstream in(file);
    httplib::Client client = NewClient();
    long lost = 0;
    std::string id, token;
    long score = 0, coins = 0;
    while (in >> id >> token >> score >> coins) {
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        const auto read = [&](const std::string& path, const char* field, long want) {
            if (want < 0) return;
            ++total;
            for (int attempt = 0; attempt < 20; ++attempt) {
                const auto res = client.Get(path, auth);
                if (res && res->status == 200) {
                    const json v = json::parse(res->body);
                    if (!v.is_object() || v.value(field, -1L) < want) ++lost;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            ++lost;  // never readable: counted as lost
        };
        read("/v1/tree/Scores/Run/" + id, "ScoreCount", score);
        read("/v1/tree/Users/" + id, "Version", coins);
    }
    return lost;
}

}  // namespace

int main(int argc, char** argv) {
    int users = 32;
    int seconds = 30;
    std::string acknowledged;
    std::string verify;
    std::string log;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (arg == "--server") {
            const std::string s = value();
            g_host = s.substr(0, s.rfind(':'));
            g_port = std::atoi(s.substr(s.rfind(':') + 1).c_str());
        } else if (arg == "--users") {
            users = std::atoi(value().c_str());
        } else if (arg == "--seconds") {
            seconds = std::atoi(value().c_str());
        } else if (arg == "--acknowledged") {
            acknowledged = value();
        } else if (arg == "--log") {
            log = value();
        } else if (arg == "--verify") {
            verify = value();
        } else {
            std::cerr << "usage: bench_server_failover_load --server HOST:PORT [--users N] [--seconds S] "
                         "[--acknowledged FILE] [--log FILE] | --verify FILE\n";
            return 2;
        }
    }
    if (g_port <= 0) {
        std::cerr << "--server HOST:PORT is needed\n";
        return 2;
    }
    if (!verify.empty()) {
        long total = 0;
        const long lost = Verify(verify, total);
        std::cout << "lost=" << lost << " of " << total << " acknowledged writes (each player's last score and coin record)\n";
        return lost == 0 ? 0 : 1;
    }

    std::vector<Player> players(static_cast<std::size_t>(users));
    for (Player& p : players) {
        if (!SignIn(p)) {
            std::cerr << "guest sign-in failed\n";
            return 1;
        }
    }
    Counts counts;
    std::vector<std::vector<Ack>> acks(players.size());
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] { Play(players[i], start, end, counts, acks[i]); });
    }
    for (std::thread& t : threads) t.join();

    std::vector<long long> all;
    for (const auto& a : acks) {
        for (const Ack& ack : a) all.push_back(ack.atMs);
    }
    std::sort(all.begin(), all.end());
    long long gap = all.empty() ? seconds * 1000LL : all.front();
    long long gapAt = 0;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (all[i] - all[i - 1] > gap) {
            gap = all[i] - all[i - 1];
            gapAt = all[i - 1];
        }
    }
    if (!all.empty() && seconds * 1000LL - all.back() > gap) {
        gap = seconds * 1000LL - all.back();
        gapAt = all.back();
    }
    if (!acknowledged.empty()) {
        std::ofstream out(acknowledged);
        for (const Player& p : players) out << p.id << " " << p.token << " " << p.score << " " << p.coins << "\n";
    }
    if (!log.empty()) {
        std::ofstream out(log);
        for (std::size_t i = 0; i < players.size(); ++i) {
            for (const Ack& ack : acks[i]) {
                out << (ack.score ? "Scores/Run/" : "Users/") << players[i].id << " " << ack.number << "\n";
            }
        }
    }
    std::cout << "acknowledged=" << counts.acknowledged << " unavailable_5xx_retry_after=" << counts.unavailable
              << " other_errors=" << counts.otherErrors << " no_reply=" << counts.noReply << " hung=" << counts.hung
              << " longest_gap_ms=" << gap << " gap_from_ms=" << gapAt << "\n";
    return 0;
}
