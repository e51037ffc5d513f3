// Power cuts at random moments under load, on pockettrio-powercut-fs: the server's database (a
// SQLite file, or a whole PostgreSQL cluster: its data folder and write-ahead log) and the
// player's record file live on a file system that drops everything not yet synced. After each
// cut every acknowledged write and every completed save must be there, and the save that was in
// flight must read as the old record or the new one.
//
// Needs /dev/fuse and the right to mount, and PostgreSQL's binaries for its run. Elsewhere the
// test is skipped with the reason, except under .ci/run (PT_REQUIRE_POWERCUT=1), where it must run.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "server/server_process.h"

namespace pt::powercut {
namespace {

using nlohmann::json;
using server::testing::Bearer;
using server::testing::Json;
using server::testing::kAdminKey;
using server::testing::ServerProcess;
using server::testing::TempFolder;

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd, const std::string& logFile) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PostgreSQL cluster whose every file is on the cut file system; the cut stops all its
// processes at once, then ends them. As root it runs as "nobody" (PostgreSQL refuses root).
class PowerCutPostgres {
public:
    // Empty when the cluster is made, else why not.
    std::string Init(const std::string& dataDir, const std::string& logFolder) {
        std::string bin;
        std::error_code ignored;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
            const std::string candidate = (version.path() / "bin").string();
            if (std::filesystem::exists(candidate + "/initdb") && (bin.empty() || candidate > bin)) bin = candidate;
        }
        if (bin.empty()) return "PostgreSQL is not installed";
        _bin = bin;
        _data = dataDir;
        _log = logFolder + "/postgres.log";
        std::filesystem::create_directories(_data);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) return "no user \"nobody\" to run PostgreSQL as";
            if (chown(_data.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return "cannot hand the data folder over";
            _as = {"/usr/sbin/runuser", "-u", "nobody", "--"};
        }
        std::vector<std::string> initdb = _as;
        initdb.insert(initdb.end(), {_bin + "/initdb", "-D", _data, "-A", "trust", "-U", "postgres", "-E", "UTF8",
                                     "--locale=C.UTF-8"});
        _port = RandomPort();  // kept across restarts once the first start has bound it: the server's address
        const int log = open(_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int status = 0;
        waitpid(Spawn(initdb, log, _log), &status, 0);
        close(log);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "initdb failed: " + ReadText(_log);
        return {};
    }

    ~PowerCutPostgres() { Kill(); }

    // Starts the cluster on what the file system holds (after a cut: crash recovery) and waits
    // until it takes connections.
    void Start() {
        // Tests running beside this one may hold the port picked at random: the first start
        // tries others; a restart must come back on the same address.
        for (int attempt = 1;; ++attempt) {
            if (StartOnce()) {
                _started = true;
                return;
            }
            const std::string log = ReadText(_log);
            if (_started || attempt == 8 || log.find("could not create any TCP/IP sockets") == std::string::npos) {
                throw std::runtime_error("PostgreSQL exited at start: " + log);
            }
            _port = RandomPort();
        }
    }

    // Stops every process of the cluster where it is. PostgreSQL puts each of its processes in a
    // session of its own, so they are found as descendants, each stopped before its children
    // are looked for (a stopped process starts no more).
    void Freeze() {
        if (_pid <= 0) return;
        _frozen.clear();
        std::vector<pid_t> parents = {_pid};
        while (!parents.empty()) {
            const pid_t parent = parents.back();
            parents.pop_back();
            kill(parent, SIGSTOP);
            _frozen.push_back(parent);
            for (const pid_t child : Children(parent)) parents.push_back(child);
        }
    }

    void Kill() {
        if (_pid <= 0) return;
        if (_frozen.empty()) Freeze();
        for (const pid_t pid : _frozen) kill(pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
        // Its server processes are not this one's children: wait until they are gone.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (const pid_t pid : _frozen) {
            while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        _frozen.clear();
    }

    std::string Address() const { return "postgresql://postgres@127.0.0.1:" + std::to_string(_port) + "/postgres"; }

private:
    // Below the ephemeral range, where no outgoing connection takes a port.
    static int RandomPort() {
        std::random_device random;
        return 20000 + static_cast<int>(random() % 12000);
    }

    // False when the server exited before it took connections.
    bool StartOnce() {
        std::vector<std::string> args = _as;
        args.insert(args.end(), {_bin + "/postgres", "-D", _data, "-p", std::to_string(_port), "-c",
                                 "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c",
                                 "shared_buffers=16MB", "-c", "max_connections=60"});
        // Its output to the log too: a process left behind must not hold the test's output open.
        const int log = open(_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        _pid = Spawn(args, log, _log);
        close(log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (PQping(Address().c_str()) == PQPING_OK) return true;
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("PostgreSQL did not start: " + ReadText(_log));
    }

    static std::vector<pid_t> Children(pid_t parent) {
        std::vector<pid_t> children;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // "pid (command) state ppid …": the command may hold spaces, so read after its ")".
            const std::string stat = ReadText(entry.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t ppid = 0;
            if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
        }
        return children;
    }

    std::string _bin;
    std::string _data;
    std::vector<pid_t> _frozen;
    std::string _log;
    std::vector<std::string> _as;
    pid_t _pid = -1;
    int _port = 0;
    bool _started = false;
};

// The file system, mounted in a fresh folder; Cut() is the power cut.
class PowerCutFs {
public:
    // Empty when mounted, else why not.
    std::string Mount() {
        if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing or not usable";
        std::filesystem::create_directories(MountPoint());
        _pid = Spawn({PT_POWERCUT_FS_BIN, MountPoint(), "--ready-file", (_folder / "ready").string()}, -1,
                     (_folder / "fs.log").string());
        if (!WaitMounted(0)) return "the file system did not mount: " + ReadText(_folder / "fs.log");
        return {};
    }

    ~PowerCutFs() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        umount2(MountPoint().c_str(), MNT_DETACH);  // in case it died mounted
    }

    std::string MountPoint() const { return (_folder / "mnt").string(); }

    // Drops what is not synced and waits for the remount; returns the bytes dropped.
    std::size_t Cut() {
        kill(_pid, SIGUSR1);
        ++_cuts;
        if (!WaitMounted(_cuts)) throw std::runtime_error("no remount after the cut: " + ReadText(_folder / "fs.log"));
        std::istringstream line(ReadText(_folder / "ready"));
        std::string word;
        int cuts = 0;
        std::size_t dropped = 0;
        line >> word >> cuts >> dropped;
        return dropped;
    }

private:
    bool WaitMounted(int cuts) {
        const std::string expected = "mounted " + std::to_string(cuts) + " ";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadText(_folder / "ready").starts_with(expected)) return true;
            if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempFolder _folder;
    pid_t _pid = -1;
    int _cuts = 0;
};

// The game's save writer in a process of its own, saving record after record.
class Saver {
public:
    Saver(const std::string& folder, long long first, const std::string& log) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        _pid = Spawn({PT_SAVE_DRIVER_BIN, "write", folder, std::to_string(first)}, fds[1], log);
        close(fds[1]);
        _reader = std::thread([this, fd = fds[0]] {
            FILE* in = fdopen(fd, "r");
            char line[256];
            while (std::fgets(line, sizeof line, in) != nullptr) {
                long long seq = 0;
                if (std::sscanf(line, "saved %lld", &seq) == 1) _saved = seq;
            }
            std::fclose(in);
        });
    }
    ~Saver() { Kill(); }

    void Freeze() {
        if (_pid > 0) kill(_pid, SIGSTOP);
    }

    void Kill() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
        if (_reader.joinable()) _reader.join();
    }

    long long Saved() const { return _saved; }  // the last completed save, 0 before the first

private:
    pid_t _pid = -1;
    std::atomic<long long> _saved = 0;
    std::thread _reader;
};

std::string ReadSave(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = Spawn({PT_SAVE_DRIVER_BIN, "read", folder}, fds[1], "/dev/null");
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// One writer: a user overwriting its weekly score, or the operator writing keys of its own.
struct Writer {
    std::string token;
    std::string userId;    // empty for the operator's writer
    long long acknowledged = 0;  // the last value answered 200
    long long attempted = 0;     // the last value sent
};

std::string WritePath(const Writer& w, int index, long long value) {
    return w.userId.empty() ? "/v1/tree/Log/w" + std::to_string(index) + "/n" + std::to_string(value)
                            : "/v1/tree/Scores/Run/" + w.userId;
}

json WriteValue(const Writer& w, long long value) {
    if (w.userId.empty()) return value;
    return {{"Id", w.userId}, {"ScoreCount", value}, {"Name", "p"}, {"TimeStamp", {{"$serverTime", true}}}};
}

class PowerCut : public ::testing::TestWithParam<const char*> {};

TEST_P(PowerCut, AcknowledgedWritesAndCompletedSavesSurviveCutsAtRandomMoments) {
    const bool postgres = std::string(GetParam()) == "postgres";
    const auto unavailable = [](const std::string& message) {
        if (std::getenv("PT_REQUIRE_POWERCUT") != nullptr) return ::testing::AssertionFailure() << message;
        return ::testing::AssertionSuccess() << message;
    };
    PowerCutFs fs;
    if (const std::string why = fs.Mount(); !why.empty()) {
        const auto result = unavailable("FUSE is not available here (" + why +
                                        "): the power-cut test needs /dev/fuse and the right to mount");
        if (!result) FAIL() << result.message();
        GTEST_SKIP() << result.message();
    }
    const std::string saves = fs.MountPoint() + "/saves";
    std::filesystem::create_directories(saves);
    {
        // The folder itself must survive: the game makes it once, at first start.
        const int fd = open(fs.MountPoint().c_str(), O_RDONLY | O_DIRECTORY);
        fsync(fd);
        close(fd);
    }
    TempFolder logs;
    PowerCutPostgres cluster;
    if (postgres) {
        if (const std::string why = cluster.Init(fs.MountPoint() + "/pg", (logs / "").string()); !why.empty()) {
            const auto result = unavailable("no PostgreSQL cluster on the cut file system: " + why);
            if (!result) FAIL() << result.message();
            GTEST_SKIP() << result.message();
        }
        cluster.Start();
    }
    ServerProcess server({"--db", postgres ? cluster.Address() : "sqlite:" + fs.MountPoint() + "/server.db"});
    std::mt19937 random(std::random_device{}());
    std::vector<Writer> writers;
    long long nextSave = 1;

    constexpr int kRounds = 3;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        server.Start();
        {
            httplib::Client client = server.Client();
            for (int i = 0; i < 6; ++i) {
                const json session = Json(client.Post("/v1/auth/guest", "", "application/json"));
                writers.push_back({session["idToken"], session["user"]["userId"], 0, 0});
            }
            writers.push_back({kAdminKey, "", 0, 0});
        }
        Saver saver(saves, nextSave, (logs / "saver.log").string());
        std::atomic<bool> stop = false;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            threads.emplace_back([&, i] {
                Writer& w = writers[i];
                httplib::Client client = server.Client();
                client.set_read_timeout(5, 0);
                while (!stop) {
                    const long long value = w.acknowledged + 1;
                    w.attempted = value;
                    const auto res = client.Put(WritePath(w, static_cast<int>(i), value), Bearer(w.token),
                                                WriteValue(w, value).dump(), "application/json");
                    if (!res || res->status != 200) break;  // the cut: nothing more is acknowledged
                    w.acknowledged = value;
                }
            });
        }
        // Wait until the load is running, then cut at a random moment.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((saver.Saved() < nextSave || writers.back().acknowledged == 0) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 400)(random)));
        // The machine stops at once: nothing runs on after the cut, then everything is gone.
        server.Freeze();
        saver.Freeze();
        cluster.Freeze();
        const std::size_t dropped = fs.Cut();
        server.Kill();
        saver.Kill();
        cluster.Kill();
        stop = true;
        for (std::thread& t : threads) t.join();

        long long acknowledged = 0;
        for (const Writer& w : writers) acknowledged += w.acknowledged;
        std::cout << "round " << round << ": cut dropped " << dropped << " unsynced bytes; "
                  << acknowledged << " writes acknowledged so far, last completed save " << saver.Saved() << "\n";
        EXPECT_GT(dropped, 0u) << "the cut found nothing unsynced: it did not test anything";

        if (postgres) cluster.Start();  // recovers from its write-ahead log
        server.Start();
        httplib::Client client = server.Client();
        for (std::size_t i = 0; i < writers.size(); ++i) {
            Writer& w = writers[i];
            if (w.userId.empty()) continue;
            const auto res = client.Get("/v1/tree/Scores/Run/" + w.userId, Bearer(w.token));
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200) << "the session of an acknowledged sign-in is gone: " << res->body;
            const json entry = json::parse(res->body);
            const long long stored = entry.is_object() ? entry.value("ScoreCount", 0LL) : 0;
            EXPECT_GE(stored, w.acknowledged) << "user " << i << " lost an acknowledged write";
            EXPECT_LE(stored, w.attempted) << "user " << i;
            w.acknowledged = stored;  // the next round goes on from what is there
        }
        // Every key the operator's writer had acknowledged, one by one.
        const json log = Json(client.Get("/v1/tree/Log", Bearer(kAdminKey)));
        for (std::size_t i = 0; i < writers.size(); ++i) {
            Writer& w = writers[i];
            if (!w.userId.empty()) continue;
            const json mine = log.value("w" + std::to_string(i), json::object());
            long long missing = 0;
            for (long long n = 1; n <= w.acknowledged; ++n) missing += mine.contains("n" + std::to_string(n)) ? 0 : 1;
            EXPECT_EQ(missing, 0) << "of " << w.acknowledged << " acknowledged operator writes";
            EXPECT_FALSE(mine.contains("n" + std::to_string(w.attempted + 1)));
            if (mine.contains("n" + std::to_string(w.attempted))) w.acknowledged = w.attempted;
        }
        server.Stop();

        const std::string save = ReadSave(saves);
        const long long completed = saver.Saved();
        EXPECT_TRUE(save == std::to_string(completed) || save == std::to_string(completed + 1))
            << "the record file holds \"" << save << "\"; the last completed save was " << completed;
        nextSave = std::max(completed, std::atoll(save.c_str())) + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PowerCut, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& store) { return std::string(store.param); });

}  // namespace
}  // namespace pt::powercut
