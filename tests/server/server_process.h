#pragma once
// Runs the real pockettrio-server binary on a loopback port with a database in a fresh folder.

#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pt::server::testing {

inline const std::string kAdminKey = "test-admin-key-0123456789";

class TempFolder {
public:
    TempFolder() {
        std::random_device device;
        _path = std::filesystem::temp_directory_path() / ("pt_server_" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// The store the integration tests run on: SQLite files, or PostgreSQL when PT_TEST_POSTGRES_STATE
// names the file where scripts/pg-cluster wrote the address of its throw-away cluster.
inline bool OnPostgres() {
    const char* state = std::getenv("PT_TEST_POSTGRES_STATE");
    return state != nullptr && *state != '\0';
}

inline std::string PostgresCluster() {
    const char* state = std::getenv("PT_TEST_POSTGRES_STATE");
    std::ifstream in(state != nullptr ? state : "");
    std::string address;
    if (!(in >> address)) throw std::runtime_error("no PostgreSQL test cluster: PT_TEST_POSTGRES_STATE names no address");
    return address;
}

inline void PostgresExec(const std::string& address, const std::string& sql) {
    PGconn* c = PQconnectdb(address.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string error = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("PostgreSQL: " + error);
}

// A fresh, empty database for one test: a SQLite file in `folder`, or a database of its own
// on the test cluster (dropped at the end).
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& folder) {
        if (!OnPostgres()) {
            _file = (folder / "server.db").string();
            _address = "sqlite:" + _file;
            return;
        }
        const std::string cluster = PostgresCluster();
        std::random_device device;
        _name = "t" + std::to_string(device()) + std::to_string(device());
        PostgresExec(cluster, "CREATE DATABASE " + _name);
        _address = cluster.substr(0, cluster.rfind('/') + 1) + _name;
    }
    ~TestDatabase() {
        if (_name.empty()) return;
        try {
            const std::string cluster = PostgresCluster();
            PostgresExec(cluster, "DROP DATABASE " + _name + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The cluster goes away at the end of the run anyway.
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // What --db takes.
    const std::string& Address() const { return _address; }

    // Runs `sql` on the database directly, as an operator would.
    void Exec(const std::string& sql) const {
        if (!_name.empty()) return PostgresExec(_address, sql);
        sqlite3* db = nullptr;
        sqlite3_open(_file.c_str(), &db);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        if (rc != SQLITE_OK) throw std::runtime_error("SQLite: " + message);
    }

private:
    std::string _file;
    std::string _name;
    std::string _address;
};

// One server process. Start() may be called again after Stop() on the same database, which is
// its own, or `shared` (several processes on one store).
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, const TestDatabase* shared = nullptr)
        : _extra(std::move(extraArgs)) {
        std::ofstream(_folder / "admin.key") << kAdminKey << "\n";
        if (shared == nullptr) _own = std::make_unique<TestDatabase>(_folder / "");
        _db = shared != nullptr ? shared : _own.get();
    }
    ~ServerProcess() { Kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // A command the server runs under (it execs the server, keeping the pid): e.g. prlimit.
    void RunUnder(std::vector<std::string> launcher) { _launcher = std::move(launcher); }

    void Start() {
        const std::string portFile = (_folder / "port").string();
        std::filesystem::remove(portFile);
        std::vector<std::string> args = _launcher;
        args.insert(args.end(), {PT_SERVER_BIN, "--listen", "127.0.0.1:0", "--port-file", portFile, "--db", _db->Address(),
                                 "--admin-key-file", (_folder / "admin.key").string()});
        args.insert(args.end(), _extra.begin(), _extra.end());
        // Tests sign in many users from loopback; one about the rate limits sets them itself.
        if (std::none_of(_extra.begin(), _extra.end(), [](const std::string& a) { return a.starts_with("--rate-"); })) {
            args.push_back("--rate-exempt-loopback");
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (_folder / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start the server");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(portFile);
            if (in >> _port && _port > 0) return;
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                throw std::runtime_error("the server exited at start: " + Log());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("the server did not start listening");
    }

    // SIGTERM and wait; returns the exit status.
    int Stop() {
        if (_pid <= 0) return -1;
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Stops the process where it is (SIGSTOP), as a machine losing power does; Kill() ends it.
    void Freeze() {
        if (_pid > 0) kill(_pid, SIGSTOP);
    }

    void Kill() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

    int Port() const { return _port; }
    pid_t Pid() const { return _pid; }
    const TestDatabase& Db() const { return *_db; }
    std::string Log() const {
        std::ifstream in(_folder / "server.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Returns once at least `count` long polls are waiting on the server (its operator status
    // says so), so that a test acts on waiting polls rather than on polls that may be late.
    void WaitForWaitingPolls(int count) const {
        httplib::Client client = Client();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto res = client.Get("/v1/admin/status", {{"Authorization", "Bearer " + kAdminKey}});
            if (res && res->status == 200 && nlohmann::json::parse(res->body).value("waitingPolls", 0) >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        throw std::runtime_error("fewer than " + std::to_string(count) + " polls were waiting after 10 s");
    }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", _port);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(40, 0);
        return client;
    }

private:
    TempFolder _folder;
    std::unique_ptr<TestDatabase> _own;
    const TestDatabase* _db = nullptr;
    std::vector<std::string> _extra;
    std::vector<std::string> _launcher;
    pid_t _pid = -1;
    int _port = 0;
};

// Sends raw bytes on a fresh connection, ends the sending side, and returns all the server
// answers until it closes.
inline std::string RawExchange(int port, const std::string& bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return {};
    }
    (void)!write(fd, bytes.data(), bytes.size());
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return reply;
}

inline httplib::Headers Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

inline nlohmann::json Json(const httplib::Result& result) {
    if (!result) throw std::runtime_error("no response: " + httplib::to_string(result.error()));
    return nlohmann::json::parse(result->body);
}

// Built next to the server: <build>/server/pockettrio-server and <build>/tools/admin/pockettrio-admin.
inline std::filesystem::path AdminTool() {
    return std::filesystem::path(PT_SERVER_BIN).parent_path().parent_path() / "tools" / "admin" / "pockettrio-admin";
}

struct ToolRun {
    int status;
    std::string out;
};

// Runs pockettrio-admin with `args` against `server`; its exit status and what it printed.
inline ToolRun Admin(const ServerProcess& server, const std::string& args) {
    const std::string command = "PT_ADMIN_KEY=" + kAdminKey + " " + AdminTool().string() + " --server 127.0.0.1:" +
                                std::to_string(server.Port()) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe);
        if (n == 0) break;
        out.append(buffer, n);
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace pt::server::testing
