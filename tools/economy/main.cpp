// pockettrio-economy: plays the bots headless over many seeds and skills for each mini-game with
// the tuning tables it is given, and reports per mini-game the score distribution, the round length
// and the coins per minute of play; then, with the egg prices, slot price and hatching times, the
// play time to the first egg, half the roster and the whole roster, by skill. A table on stdout, a
// PNG plot with --plot.

#include "common/build_info.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"
#include "tools/economy/economy.h"

#include <httplib.h>
#include <plplot/plstream.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using economy::GameResult;
using economy::Tables;

// The defaults named in this text are repeated from Options and DefaultGame, so a change there
// needs one here too.
constexpr const char* kUsage =
    "usage: pockettrio-economy [options]\n"
    "  --tables SOURCE    the tuning tables: built-in (default), a JSON file of tables by key, or a\n"
    "                     server's address (http://HOST:PORT; the admin key from PT_ADMIN_KEY)\n"
    "  --against SOURCE   a second set of tables: both reports and their difference\n"
    "  --seeds N          seeds 1..N for each mini-game and skill (default 12)\n"
    "  --skills LIST      the bot player's skills, comma-separated (default 0.2,0.5,0.8)\n"
    "  --games LIST       the mini-games (default run,stackjump,futuretwist)\n"
    "  --jobs N           games played at once (default: one per core)\n"
    "  --plot FILE        a PNG of coins per minute and of the play time to the roster, by skill\n"
    "  --offline          play without the network (no rewarded videos: no revive, no x2)\n"
    "  --game PATH        the game program (default: pockettrio next to this program)\n"
    "  --help | --version\n";

struct Options {
    std::string tables = "built-in";
    std::optional<std::string> against;
    int seeds = 12;
    std::vector<double> skills{0.2, 0.5, 0.8};
    std::vector<std::string> games{"run", "stackjump", "futuretwist"};
    // hardware_concurrency may return 0 when the number of cores is unknown; the lower bound keeps
    // at least one worker.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::optional<fs::path> plot;
    bool offline = false;
    fs::path game;
};

// Drops empty items, so "0.2,,0.5" gives two items and an empty text gives none. Callers that need
// at least one item check for that themselves.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// Looks beside the running program first, then in the game folder two levels up, as in a build
// tree. If neither exists the bare name is returned, and since execv does not search PATH, that
// means a file in the current directory.
fs::path DefaultGame() {
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    for (const fs::path& candidate : {self / "pockettrio", self / "../../game/pockettrio"}) {
        if (fs::exists(candidate)) return fs::weakly_canonical(candidate);
    }
    return "pockettrio";
}

// An empty file yields an empty text, which TablesFrom then rejects as not being a JSON object.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Accepts the built-in name, a server address or a file path, tested in that order. Server answers
// and files both go through TablesFrom, so they meet the same checks, and each failure here is an
// exception whose message names the source.
Tables LoadTables(const std::string& source) {
    if (source == "built-in") return economy::BuiltInTables();
    if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) {
        httplib::Client client(source);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(30, 0);
        const char* key = std::getenv("PT_ADMIN_KEY");
        const httplib::Headers headers = {{"Authorization", std::string("Bearer ") + (key ? key : "")}};
        const httplib::Result res = client.Get("/v1/admin/config", headers);
        // A false result means that no HTTP answer came at all, while a status other than 200 is
        // an answer without tables. The two are reported apart so that the user can tell a wrong
        // address from a refused key.
        if (!res) throw std::invalid_argument("cannot reach " + source + ": " + httplib::to_string(res.error()));
        if (res->status != 200) {
            throw std::invalid_argument(source + " refused the tables (" + std::to_string(res->status) + ")");
        }
        return economy::TablesFrom(res->body, source);
    }
    return economy::TablesFrom(ReadFile(source), source);
}

// The game's output and exit status; argv is passed as it is, never through a shell.
std::pair<int, std::string> RunCapture(const std::vector<std::string>& args) {
    int fds[2];
    // Several threads fork at once. Without O_CLOEXEC a game started by another thread would
    // inherit this pipe's write end, and the read loop below would not see the end of the output
    // until that game had ended too.
    if (pipe2(fds, O_CLOEXEC) != 0) return {-1, {}};
    const pid_t pid = fork();
    if (pid == 0) {
        // The duplicate made by dup2 does not carry the close-on-exec flag, so stdout stays open
        // in the game while the two original descriptors close at execv.
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the parent's exit handlers and stdio buffers,
        // which this child has copies of; status 127 makes PlayOne count the game as failed.
        _exit(127);
    }
    // The parent must give up its own write end, or read would never report the end of the output.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    // The pipe is drained before waiting for the child. The other way round, a game that writes
    // more than the pipe holds would block on its output while this thread blocked in waitpid.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A game ended by a signal has no exit status and gives -1, the same as a pipe that could not
    // be made.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// One round to play. `records` points at a path owned by Player, so a job must not outlive the
// player that supplied it.
struct Job {
    std::string game;
    double skill;
    std::uint64_t seed;
    std::string tablesText;   // the mini-game tables, the key of the cache
    const fs::path* records;  // the encrypted local copies to start from
};

// Plays games in child processes and remembers each result, so that two reports can share rounds.
// Records must be called for a set of tables before its jobs are played, and Results afterwards
// with jobs that have been through Play. The records map and the counters are touched only by the
// calling thread; the cache is also written by the workers, under a lock.
class Player {
public:
    Player(const Options& options, fs::path work) : _options(options), _work(std::move(work)) {}

    // The local copies of `tables`, written once per set.
    const fs::path& Records(const Tables& tables) {
        const std::string text = economy::GameTablesText(tables);
        // Looked up by the mini-game tables alone, so a set that differs just in its egg tables
        // gets the folder written for the earlier set.
        auto it = _records.find(text);
        if (it != _records.end()) return it->second;
        // The map only grows, so its size gives each new set an unused number.
        const fs::path dir = _work / ("tables-" + std::to_string(_records.size()));
        fs::create_directories(dir);
        const std::string key = Utils::DataProvider::Local::SavePassPhrase();
        for (const auto& [name, table] : tables) {
            std::ofstream(dir / economy::RecordFileOf(name))
                << Utils::DataProvider::Local::Aes256CbcEncrypter::Encrypt(table.dump(), key);
        }
        // References to std::map elements stay valid as more are inserted, which is what lets jobs
        // keep a pointer to this path.
        return _records.emplace(text, dir).first->second;
    }

    // Plays every job not yet played, on `jobs` threads, showing progress on stderr.
    void Play(std::vector<Job> jobs) {
        // Rounds known from an earlier call are dropped here. This is why the list is taken by
        // value: the caller still needs its full list for Results.
        std::erase_if(jobs, [&](const Job& j) { return _cache.contains(Key(j)); });
        if (jobs.empty()) return;
        std::atomic<std::size_t> next{0}, done{0};
        std::mutex mutex;
        const auto start = std::chrono::steady_clock::now();
        const auto work = [&] {
            // Each worker claims the next index atomically, so no job is taken twice and a thread
            // that gets short rounds simply plays more of them.
            for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                GameResult r = PlayOne(jobs[i], i);
                // Taken only after the game has ended, so rounds run in parallel while the cache
                // and the progress line are updated by one thread at a time.
                const std::scoped_lock lock(mutex);
                _cache[Key(jobs[i])] = r;
                const std::size_t n = ++done;
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::fprintf(stderr, "\r[economy] %zu/%zu games played, %.1f games/s   ", n, jobs.size(), n / s);
                std::fflush(stderr);
            }
        };
        std::vector<std::thread> threads;
        // No more threads than jobs are started: with 16 allowed and 5 rounds left, 5 run.
        for (int t = 0; t < std::min<int>(_options.jobs, static_cast<int>(jobs.size())); ++t) threads.emplace_back(work);
        for (auto& t : threads) t.join();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "\n");
        // Counts the rounds really played, failed ones included and cached ones not, so that games
        // per second reflects actual work.
        _played += jobs.size();
        _wallSeconds += wall;
    }

    std::vector<GameResult> Results(const std::vector<Job>& jobs) const {
        std::vector<GameResult> out;
        // The order follows `jobs`. A job that was never played makes at() throw instead of
        // yielding an empty result.
        for (const Job& j : jobs) out.push_back(_cache.at(Key(j)));
        return out;
    }
    std::size_t Played() const { return _played; }
    double WallSeconds() const { return _wallSeconds; }

private:
    // Everything that tells one round from another must be part of this text, or a wrong result
    // would be reused. The tables come first, and the rest looks like "run/0.500000/7".
    static std::string Key(const Job& j) {
        return j.tablesText + j.game + "/" + std::to_string(j.skill) + "/" + std::to_string(j.seed);
    }

    // Gives the game a data folder of its own, runs it to the end and reads its output. A bad exit
    // status or an unreadable line gives a result with `ok` false, not an exception, so the other
    // rounds go on and Summarise counts the failure.
    GameResult PlayOne(const Job& job, std::size_t index) {
        // The index keeps apart rounds that run at the same time with the same seed, such as seed
        // 1 of two mini-games.
        const fs::path data = _work / ("game-" + std::to_string(index) + "-" + std::to_string(job.seed));
        fs::create_directories(data / "AppData");
        // The records are copied because the folder they come from is shared by all rounds under
        // these tables.
        for (const auto& entry : fs::directory_iterator(*job.records)) {
            fs::copy_file(entry.path(), data / "AppData" / entry.path().filename());
        }
        char skill[16];
        std::snprintf(skill, sizeof skill, "%.2f", job.skill);
        std::vector<std::string> args = {_options.game.string(), "--headless", "--seed", std::to_string(job.seed), "--data-dir",
                                         data.string(),          "--autoplay", job.game, "--autoplay-skill",       skill,
                                         "--autoplay-watch",     "log",        "--set",  "adConsentAsked=1"};
        if (_options.offline) {
            args.emplace_back("--offline");
        } else {
            // A network without a server: rewarded videos play, sign-in fails at once.
            args.insert(args.end(), {"--set", "serverUrl=http://127.0.0.1:1"});
        }
        const auto [rc, out] = RunCapture(args);
        // With an error code remove_all does not throw, so a folder that cannot be deleted does
        // not cost the result just obtained.
        std::error_code ec;
        fs::remove_all(data, ec);
        std::optional<GameResult> r = rc == 0 ? economy::ParseResult(job.game, out) : std::nullopt;
        GameResult result = r.value_or(GameResult{.game = job.game});
        // Set for failed rounds as well, since MakeReport picks results by game and skill and
        // would otherwise lose the failure.
        result.skill = job.skill;
        result.seed = job.seed;
        return result;
    }

    // Held by reference, so the options must outlive the player.
    const Options& _options;
    fs::path _work;
    std::map<std::string, fs::path> _records;
    std::map<std::string, GameResult> _cache;
    std::size_t _played = 0;
    double _wallSeconds = 0;
};

struct Report {
    std::string source;
    // By game, then skill.
    std::map<std::string, std::map<double, economy::Summary>> games;
    std::map<double, double> coinsPerMinute;  // over the mini-games, each played equally
    std::map<double, std::vector<economy::Milestone>> milestones;
};

// Builds the full grid of games, skills and seeds, plays what is not cached, then condenses it
// skill by skill. The defaults make 3 x 3 x 12 = 108 rounds. Seeds run from 1 for each set of
// tables, so two reports made with the same options compare the same seeds.
Report MakeReport(Player& player, const Options& o, const std::string& source, const Tables& tables) {
    const fs::path& records = player.Records(tables);
    std::vector<Job> jobs;
    for (const std::string& game : o.games) {
        for (double skill : o.skills) {
            for (int seed = 1; seed <= o.seeds; ++seed) {
                jobs.push_back({game, skill, static_cast<std::uint64_t>(seed), economy::GameTablesText(tables), &records});
            }
        }
    }
    std::fprintf(stderr, "[economy] %s: %zu games\n", source.c_str(), jobs.size());
    player.Play(jobs);
    const std::vector<GameResult> results = player.Results(jobs);
    Report report{.source = source};
    for (double skill : o.skills) {
        double perMinute = 0;
        for (const std::string& game : o.games) {
            std::vector<GameResult> some;
            for (const GameResult& r : results) {
                // Comparing doubles for equality works here because both sides are unchanged
                // copies of the same entry in the options.
                if (r.game == game && r.skill == skill) some.push_back(r);
            }
            report.games[game][skill] = economy::Summarise(some);
            // A plain mean over the mini-games, whatever their round lengths: rates of 30, 60 and
            // 90 coins per minute give 60.
            perMinute += report.games[game][skill].coinsPerMinute / static_cast<double>(o.games.size());
        }
        report.coinsPerMinute[skill] = perMinute;
        // Uses the complete tables, egg prices and hatching times included, so two sets that share
        // all their rounds can still differ in their milestones.
        report.milestones[skill] = economy::Progression(tables, economy::Roster{}, perMinute);
    }
    return report;
}

// Switches to hours at 90 minutes: 89 gives "89 min" and 90 gives "1.5 h". The infinite play time
// of a player without income becomes "never".
std::string Minutes(double minutes) {
    if (!std::isfinite(minutes)) return "never";
    char text[32];
    if (minutes < 90) {
        std::snprintf(text, sizeof text, "%.0f min", minutes);
    } else {
        std::snprintf(text, sizeof text, "%.1f h", minutes / 60);
    }
    return text;
}

// Writes the report to stdout, away from the progress on stderr, so it can be redirected by
// itself. With a `base`, each milestone line also shows the change in coins and both play times.
void Print(const Report& r, const Report* base) {
    std::printf("Tables: %s\n\n", r.source.c_str());
    std::printf("%-12s %5s %5s %7s %7s %7s %7s %8s %9s\n", "mini-game", "skill", "games", "p10", "median", "p90", "mean",
                "round s", "coins/min");
    for (const auto& [game, bySkill] : r.games) {
        for (const auto& [skill, s] : bySkill) {
            std::printf("%-12s %5.2f %5d %7.0f %7.0f %7.0f %7.1f %8.1f %9.1f", game.c_str(), skill, s.games, s.scoreP10,
                        s.scoreMedian, s.scoreP90, s.scoreMean, s.secondsMean, s.coinsPerMinute);
            if (s.failed) std::printf("  (%d failed)", s.failed);
            std::printf("\n");
        }
    }
    std::printf("\nPlay time to the roster (coins at the mean coins/min of the mini-games; hatching runs in real time):\n");
    std::printf("%5s %9s  %-18s %7s %10s %12s%s\n", "skill", "coins/min", "milestone", "coins", "play", "hatch >= h",
                base ? "   against base" : "");
    for (const auto& [skill, list] : r.milestones) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const economy::Milestone& m = list[i];
            std::printf("%5.2f %9.1f  %-18s %7ld %10s %12.0f", skill, r.coinsPerMinute.at(skill),
                        (m.name + " (" + std::to_string(m.characters) + ")").c_str(), m.coins, Minutes(m.playMinutes).c_str(),
                        m.hatchHours);
            if (base && base->milestones.contains(skill)) {
                // The same index is the same milestone in both reports, because Progression
                // returns its goals in a fixed order.
                const economy::Milestone& b = base->milestones.at(skill)[i];
                std::printf("   %+ld coins, play %s -> %s", m.coins - b.coins, Minutes(b.playMinutes).c_str(),
                            Minutes(m.playMinutes).c_str());
            }
            std::printf("\n");
        }
    }
}

// Draws two panels side by side, and the order of calls matters: device, file, page size, colours
// and the split into panels are set before init, and each later env call moves on to the next
// panel.
void Plot(const fs::path& file, const Report& r, const Report* base) {
    plstream pls;
    pls.sdev("pngcairo");
    pls.sfnam(file.c_str());
    pls.spage(0, 0, 1400, 620, 0, 0);
    pls.scolbg(255, 255, 255);
    pls.scol0(1, 0, 0, 0);
    pls.scol0(2, 214, 69, 65);   // run
    pls.scol0(3, 52, 120, 198);  // stackjump
    pls.scol0(4, 46, 160, 90);   // futuretwist
    pls.scol0(5, 140, 140, 140);
    pls.ssub(2, 1);
    pls.init();
    std::vector<double> xs;
    for (const auto& [skill, _] : r.coinsPerMinute) xs.push_back(skill);
    // The margin keeps the outer points off the frame and gives the axis some width even when
    // there is only one skill.
    const double xmin = xs.front() - 0.05, xmax = xs.back() + 0.05;
    // One line with its points over the skills: solid for the tables reported, dashed for the base.
    const auto series = [&pls, &xs](std::vector<double>& ys, int colour, bool solid) {
        pls.col0(colour);
        pls.lsty(solid ? 1 : 2);
        pls.width(2);
        pls.line(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
        pls.poin(static_cast<PLINT>(xs.size()), xs.data(), ys.data(), 17);
    };

    // Left: coins per minute by skill, one line per mini-game (dashed: the base tables).
    double ymax = 1;
    // Both reports count towards the scale, so the dashed lines fit the frame as well.
    for (const Report* rep : {&r, base}) {
        if (!rep) continue;
        for (const auto& [game, bySkill] : rep->games) {
            for (const auto& [skill, s] : bySkill) ymax = std::max(ymax, s.coinsPerMinute * 1.15);
        }
    }
    pls.col0(1);
    pls.env(xmin, xmax, 0, ymax, 0, 0);
    pls.lab("bot skill", "coins per minute of play", "Coins per minute, by mini-game");
    int colour = 2;
    double legendY = ymax * 0.95;
    for (const auto& [game, bySkill] : r.games) {
        // The base is drawn first so that the solid line lies on top where the two meet. Both use
        // the same colour, which advances once per mini-game.
        for (const Report* rep : {base, &r}) {
            if (!rep || !rep->games.contains(game)) continue;
            std::vector<double> ys;
            for (double x : xs) ys.push_back(rep->games.at(game).at(x).coinsPerMinute);
            series(ys, colour, rep == &r);
        }
        pls.lsty(1);
        pls.ptex(xmin + 0.02, legendY, 1, 0, 0, game.c_str());
        legendY -= ymax * 0.06;
        ++colour;
    }

    // Right: play hours to each milestone by skill (log scale).
    pls.col0(1);
    pls.lsty(1);
    double hmax = 1, hmin = 1e9;
    for (const Report* rep : {&r, base}) {
        if (!rep) continue;
        for (const auto& [skill, list] : rep->milestones) {
            for (const auto& m : list) {
                // Milestones that are never reached or cost nothing are left out, as neither has a
                // usable place on a log scale.
                if (std::isfinite(m.playMinutes) && m.playMinutes > 0) {
                    hmax = std::max(hmax, m.playMinutes / 60);
                    hmin = std::min(hmin, m.playMinutes / 60);
                }
            }
        }
    }
    // The limits are whole powers of ten. Play times from 2 to 30 hours give lo = -1, since the
    // lower end is capped at 1 hour, and hi = 2 from log10(37.5), so the axis runs from 0.1 to 100
    // hours. With no finite time at all it still runs from 0.1 to 10.
    const double lo = std::floor(std::log10(std::min(hmin, 1.0) * 0.8)), hi = std::ceil(std::log10(hmax * 1.25));
    // Style 20 only labels the y axis as logarithmic; limits and points must be passed as log10
    // values, as is done here and in the loop below.
    pls.env(xmin, xmax, lo, hi, 0, 20);
    pls.lab("bot skill", "hours of play (log)", "Play time to the roster");
    colour = 2;
    legendY = hi - (hi - lo) * 0.05;
    for (std::size_t i = 0; i < r.milestones.begin()->second.size(); ++i) {
        for (const Report* rep : {base, &r}) {
            if (!rep) continue;
            std::vector<double> ys;
            // The floor of 1e-3 hours keeps log10 away from zero, whose logarithm is minus
            // infinity.
            for (double x : xs) ys.push_back(std::log10(std::max(rep->milestones.at(x)[i].playMinutes / 60, 1e-3)));
            series(ys, colour, rep == &r);
        }
        pls.lsty(1);
        pls.ptex(xmax - 0.02, legendY, 1, 0, 1, r.milestones.begin()->second[i].name.c_str());
        legendY -= (hi - lo) * 0.06;
        ++colour;
    }
    if (base) {
        pls.col0(5);
        pls.schr(0, 0.7);
        pls.mtex("t", 0.6, 0.5, 0.5, ("solid: " + r.source + ",  dashed: " + base->source).c_str());
        pls.schr(0, 1.0);
    }
}

// Returns 2 for a wrong command line, distinct from the 1 that main returns when the work itself
// fails.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "pockettrio-economy: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.game = DefaultGame();
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the next argument as the option's value and moves `i` past it, so the loop
            // does not read the value as an option.
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (a == "--version") {
                std::cout << pt::common::VersionLine("pockettrio-economy");
                return 0;
            } else if (a == "--tables") {
                o.tables = value();
            } else if (a == "--against") {
                o.against = value();
            } else if (a == "--seeds") {
                o.seeds = std::stoi(value());
                if (o.seeds < 1 || o.seeds > 10000) throw std::invalid_argument("--seeds takes 1 to 10000");
            } else if (a == "--skills") {
                o.skills.clear();
                for (const std::string& s : Split(value())) {
                    const double skill = std::stod(s);
                    // Written as a negated range so that NaN, which stod accepts, is refused too:
                    // every comparison with it is false.
                    if (!(skill >= 0 && skill <= 1)) throw std::invalid_argument("a skill is from 0 to 1");
                    o.skills.push_back(skill);
                }
                std::sort(o.skills.begin(), o.skills.end());
                if (o.skills.empty()) throw std::invalid_argument("--skills needs at least one skill");
            } else if (a == "--games") {
                o.games = Split(value());
                for (const std::string& g : o.games) {
                    if (g != "run" && g != "stackjump" && g != "futuretwist") {
                        throw std::invalid_argument("--games takes run, stackjump and futuretwist, not '" + g.substr(0, 20) +
                                                    "'");
                    }
                }
            } else if (a == "--jobs") {
                o.jobs = std::max(1, std::stoi(value()));
            } else if (a == "--plot") {
                o.plot = value();
            } else if (a == "--offline") {
                o.offline = true;
            } else if (a == "--game") {
                o.game = value();
            } else {
                return Usage("unknown option " + a);
            }
        }
    } catch (const std::exception& e) {
        return Usage(e.what());
    }
    try {
        const Tables tables = LoadTables(o.tables);
        // Both sets are loaded and checked before the first game starts, so a mistake in the
        // second one shows at once and not after the first report has been played.
        const std::optional<Tables> against = o.against ? std::optional(LoadTables(*o.against)) : std::nullopt;
        std::string tmpl = (fs::temp_directory_path() / "pockettrio-economy-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the path may be taken from `tmpl` only
        // after this call.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a work folder");
        const fs::path work = tmpl;
        Player player(o, work);
        const auto start = std::chrono::steady_clock::now();
        std::optional<Report> base;
        // The base goes first and shares the player with the main report. If the two sets have
        // equal mini-game tables, the second report finds its rounds in the cache and starts no
        // games.
        if (against) base = MakeReport(player, o, *o.against, *against);
        const Report report = MakeReport(player, o, o.tables, tables);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::error_code ec;
        // All results are in memory by now, so the folder can go before printing, and a failed
        // removal does not cost the report.
        fs::remove_all(work, ec);

        if (base) {
            Print(*base, nullptr);
            std::printf("\n");
        }
        Print(report, base ? &*base : nullptr);
        double gameSeconds = 0;
        int counted = 0;
        for (const auto& [game, bySkill] : report.games) {
            for (const auto& [skill, s] : bySkill) {
                // Mean times count restores each group's total, so larger groups weigh more: 10
                // rounds of 60 s and 2 of 30 s average 55 s.
                gameSeconds += s.secondsMean * s.games;
                counted += s.games;
            }
        }
        // Without a round played there is no wall time to divide by.
        if (player.Played() > 0) {
            const double perSecond = static_cast<double>(player.Played()) / player.WallSeconds();
            const double oneGame = counted ? gameSeconds / counted : 0;
            // The last figure is games per second times the average round: 4 games per second of
            // 55 s each simulate 220 s of play per wall second.
            std::printf(
                "\nThroughput: %zu games played in %.1f s of wall time on %d jobs: %.2f games/s; "
                "a round lasts %.1f s of game time on average, so %.0f s of play simulated per wall second\n",
                player.Played(), player.WallSeconds(), o.jobs, perSecond, oneGame, perSecond * oneGame);
        }
        std::printf("(report made in %.1f s)\n", wall);
        if (o.plot) {
            Plot(*o.plot, report, base ? &*base : nullptr);
            std::printf("Plot: %s\n", o.plot->c_str());
        }
    } catch (const std::exception& e) {
        std::cerr << "pockettrio-economy: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
