// The server under an operator's limits: database connections, descriptors, slow clients.

#include <gtest/gtest.h>

#include <future>

#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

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

}  // namespace
}  // namespace pt::server::testing
