// The server under an operator's limits: database connections, descriptors, slow clients.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <future>
#include <sstream>

#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

// A raw client connection, for requests sent by hand, slowly or never finished.
class RawConnection {
public:
    explicit RawConnection(int port) : _fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_fd < 0 || connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect");
        }
        timeval timeout{20, 0};
        setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawConnection() {
        if (_fd >= 0) close(_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(std::string_view bytes) const {
        return send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Everything until the server closes the connection, or a whole reply; empty when it
    // closed (or reset) without a byte.
    std::string Receive() const {
        std::string in;
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return in;
            in.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = in.find("\r\n\r\n");
            const std::size_t length = in.find("Content-Length: ");
            if (end != std::string::npos && length != std::string::npos && length < end &&
                in.size() >= end + 4 + std::stoul(in.substr(length + 16))) {
                return in;
            }
        }
    }

private:
    int _fd;
};

// User plus system CPU seconds the process has used, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state … cmajflt
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The test itself holds more connections than the usual soft limit allows.
rlim_t RaiseOwnDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max;
}

const std::string kHealth = "GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n";

// A broadcast wakes every waiting poll at once, and each reads its messages: on a PostgreSQL
// with its default max_connections (the test cluster's), a pool that opened a connection per
// concurrent read ran out and answered 500.
TEST(ServerLimits, ABroadcastToThreeHundredWaitingDevicesAnswersThemAll) {
    constexpr int kDevices = 300;
    ServerProcess server;
    server.Start();
    std::vector<std::future<httplib::Result>> polls;
    for (int i = 0; i < kDevices; ++i) {
        polls.push_back(std::async(std::launch::async, [&] {
            httplib::Client client = server.Client();
            const json device = Json(client.Post("/v1/push/devices", "", "application/json"));
            return client.Get("/v1/push/messages?wait=30", Bearer(device["secret"]));
        }));
    }
    server.WaitForWaitingPolls(kDevices);
    httplib::Client client = server.Client();
    const auto sent = client.Post("/v1/admin/push", Bearer(kAdminKey), R"({"to":"all","type":"send_event","data":{"k":"v"}})",
                                  "application/json");
    ASSERT_EQ(sent->status, 200) << sent->body;
    int answered = 0;
    for (auto& poll : polls) {
        const auto res = poll.get();
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        ASSERT_EQ(res->status, 200) << res->body;
        if (json::parse(res->body)["messages"].size() == 1) ++answered;
    }
    EXPECT_EQ(answered, kDevices);
}

// A second process on one SQLite file would serve a top-50 the first's writes never update.
TEST(ServerLimits, ASecondProcessOnOneSqliteFileIsRefusedAtOnce) {
    if (OnPostgres()) GTEST_SKIP() << "several processes may share a PostgreSQL database";
    ServerProcess first;
    first.Start();
    ServerProcess second({}, &first.Db());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(second.Start(), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "refused at once, not after a wait";
    const std::string log = second.Log();
    EXPECT_NE(
        log.find(first.Db().Address().substr(7) + " is in use by another process (pid " + std::to_string(first.Pid()) + ")"),
        std::string::npos)
        << log;
    // The first carries on, and once it has stopped the file is free again.
    EXPECT_EQ(first.Client().Get("/healthz")->status, 200);
    ASSERT_EQ(first.Stop(), 0);
    second.Start();
    EXPECT_EQ(second.Stop(), 0);
}

// Started with the usual soft limit of 1024 (and a hard limit far above), the server raises it:
// 1,500 connections open at once are each answered.
TEST(ServerLimits, AStartWithASoftLimitOf1024ServesFifteenHundredConnections) {
    if (OnPostgres()) GTEST_SKIP() << "the listener is the same on every store";
    constexpr int kConnections = 1500;
    const rlim_t hard = RaiseOwnDescriptorLimit();
    if (hard < 4096) GTEST_SKIP() << "the hard descriptor limit here (" << hard << ") is below what the test needs";
    ServerProcess server;
    server.RunUnder({"/usr/bin/prlimit", "--nofile=1024:" + std::to_string(hard), "--"});
    server.Start();
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < kConnections; ++i) connections.push_back(std::make_unique<RawConnection>(server.Port()));
    for (auto& c : connections) ASSERT_TRUE(c->Send(kHealth));
    int answered = 0;
    for (auto& c : connections) answered += c->Receive().starts_with("HTTP/1.1 200") ? 1 : 0;
    EXPECT_EQ(answered, kConnections);
    EXPECT_NE(server.Log().find("event=descriptor_limit soft=" + std::to_string(hard) + " hard=" + std::to_string(hard) +
                                " started_with=1024"),
              std::string::npos)
        << server.Log().substr(0, 2000);
}

// At a hard limit of 1024, more connections than descriptors that all hold a request open
// leave the server nothing to close: accepting pauses (logged once) instead of failing in a
// busy loop, and resumes once connections end.
TEST(ServerLimits, OutOfDescriptorsTheAcceptLoopRestsAndLogs) {
    if (OnPostgres()) GTEST_SKIP() << "the listener is the same on every store";
    if (RaiseOwnDescriptorLimit() < 4096) GTEST_SKIP() << "the hard descriptor limit here is below what the test needs";
    ServerProcess server;
    server.RunUnder({"/usr/bin/prlimit", "--nofile=1024:1024", "--"});
    server.Start();
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 1300; ++i) {
        connections.push_back(std::make_unique<RawConnection>(server.Port()));
        connections.back()->Send("GET /healthz HTTP/1.1\r\n");  // a request begun, not idle
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = CpuSeconds(server.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = CpuSeconds(server.Pid()) - before;
    EXPECT_LT(used, 0.6) << "CPU seconds in 2 s at the limit";
    const std::string log = server.Log();
    const std::size_t paused = log.find("event=accept_paused");
    EXPECT_NE(paused, std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("event=accept_paused", paused + 1), std::string::npos) << "logged once per episode";

    connections.clear();
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline && status == 0) {
        if (const auto health = client.Get("/healthz")) {
            status = health->status;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_EQ(status, 200) << "the server did not recover";
    // The episode is over once accepts have gone through for a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(client.Get("/healthz")->status, 200);
    EXPECT_NE(server.Log().find("event=accept_resumed refused="), std::string::npos) << server.Log().substr(0, 2000);
}

// Time limits by progress: a body may come slowly so long as it keeps coming; a request that
// stops arriving (in its line or its body) is cut.
TEST(ServerLimits, ASlowSteadyUploadIsStoredAndStalledRequestsAreCut) {
    if (OnPostgres()) GTEST_SKIP() << "the listener is the same on every store";
    ServerProcess server;
    server.Start();
    httplib::Client client = server.Client();
    const std::string token = Json(client.Post("/v1/auth/guest", "", "application/json"))["idToken"];
    json events = json::array();
    for (int i = 0; i < 500; ++i) {
        events.push_back({{"event", "Custom"}, {"name", "SlowUpload"}, {"values", {{"pad", std::string(200, 'x')}}}});
    }
    const std::string batch = json{{"events", events}}.dump();
    ASSERT_GT(batch.size(), 100'000u);
    const auto post = [&](std::size_t length) {
        return "POST /v1/analytics/events HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + token +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    using Clock = std::chrono::steady_clock;
    // About 20 KB/s: 2 KB every 100 ms, so the whole batch takes longer than a request once could.
    auto slow = std::async(std::launch::async, [&] {
        RawConnection c(server.Port());
        c.Send(post(batch.size()));
        for (std::size_t at = 0; at < batch.size(); at += 2048) {
            c.Send(std::string_view(batch).substr(at, 2048));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return c.Receive();
    });
    const auto cut = [&](std::string begun) {
        return std::async(std::launch::async, [&server, begun] {
            RawConnection c(server.Port());
            c.Send(begun);
            const auto started = Clock::now();
            const std::string reply = c.Receive();
            return std::make_pair(reply, std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count());
        });
    };
    auto line = cut("GET /healthz HTT");
    auto body = cut(post(1000) + std::string(100, ' '));

    const std::string stored = slow.get();
    EXPECT_TRUE(stored.starts_with("HTTP/1.1 200")) << stored.substr(0, 300);
    EXPECT_NE(stored.find(R"("accepted":500)"), std::string::npos) << stored.substr(0, 300);
    for (auto* stalled : {&line, &body}) {
        const auto [reply, seconds] = stalled->get();
        EXPECT_EQ(reply, "") << "a stalled request is cut, not answered";
        EXPECT_LE(seconds, 12) << "cut within about 10 s";
    }
}

}  // namespace
}  // namespace pt::server::testing
