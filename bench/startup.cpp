// links: pt_engine
// Cold start of the real game, process start to "MainScene" on screen, in milliseconds of wall
// time: each iteration starts a new `pockettrio` process (offscreen GL window, real clock, so the
// reachability check's 3 x 100 ms waits are real) and stops it once the main scene logs its
// player. "FirstStart" runs on an empty data folder (record files created); "Returning" on one a
// first start left behind. "Online" talks to a real pockettrio-server on a loopback port (one
// server for the whole run, SQLite in a temporary folder; sign-in, configuration, the cloud save
// and the four leaderboard loads over HTTP); "Offline" passes --offline.
//   build/release/bench/bench_startup
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

fs::path NewFolder(const char* what) {
    std::random_device device;
    const fs::path path = fs::temp_directory_path() / ("pt_bench_" + std::string(what) + std::to_string(device()));
    fs::create_directories(path);
    return path;
}

// Starts `args`, its standard output (and error) on a pipe; returns the pid and the read end.
pid_t Spawn(const std::vector<std::string>& args, int& out) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    out = pipeFds[0];
    return pid;
}

// Reads until a line holds `marker`; false when the process ends or 20 s pass first.
bool WaitFor(int fd, const std::string& marker, std::string& seen) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) return true;
    }
    return false;
}

void Stop(pid_t pid, int fd) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fd);
}

class Server {
public:
    Server() : _folder(NewFolder("server")) {
        const std::string portFile = (_folder / "port").string();
        _pid = Spawn({(BuildDir() / "server" / "pockettrio-server").string(), "--listen", "127.0.0.1:0", "--port-file",
                      portFile, "--db", "sqlite:" + (_folder / "s.db").string()},
                     _out);
        for (int i = 0; i < 500 && _port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream(portFile) >> _port;
        }
        if (_port == 0) throw std::runtime_error("the server did not start");
    }
    ~Server() {
        Stop(_pid, _out);
        fs::remove_all(_folder);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    fs::path _folder;
    pid_t _pid = -1;
    int _out = -1;
    int _port = 0;
};

// Process start to the main scene's log line, in milliseconds.
double StartOnce(const fs::path& data, bool online, const Server& server) {
    std::vector<std::string> args = {(BuildDir() / "game" / "pockettrio").string(), "--data-dir", data.string(),
                                     "--frames", "100000"};
    if (online) {
        args.insert(args.end(), {"--set", "serverUrl=" + server.Url()});
    } else {
        args.push_back("--offline");
    }
    int out = -1;
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, out);
    std::string seen;
    const bool reached = WaitFor(out, "[MainScene] Player", seen);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Stop(pid, out);
    if (!reached) throw std::runtime_error("the game did not reach MainScene:\n" + seen);
    if (online && seen.find("provider: Guest") == std::string::npos) throw std::runtime_error("not online:\n" + seen);
    return ms;
}

void BM_ColdStart(benchmark::State& state) {
    const bool online = state.range(0) == 1;
    const bool returning = state.range(1) == 1;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    static Server server;
    for (auto _ : state) {
        const fs::path data = NewFolder("data");
        if (returning) StartOnce(data, online, server);
        state.SetIterationTime(StartOnce(data, online, server) / 1000.0);
        fs::remove_all(data);
    }
    state.SetLabel(std::string(online ? "online" : "offline") + (returning ? ", returning player" : ", first start"));
}

}  // namespace

BENCHMARK(BM_ColdStart)
    ->ArgNames({"Online", "Returning"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
