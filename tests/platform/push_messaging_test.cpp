// The push messaging client against the real server, with faults from the proxy.

#include "platform/cloud/push_messaging.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "server/server_process.h"
#include "support/fault_proxy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <optional>

namespace {

using namespace pt::server::testing;
using namespace std::chrono_literals;
using platform::cloud::PushMessage;
using platform::cloud::PushMessaging;
using platform::cloud::PushMessagingOptions;
using Kind = pt::testing::FaultProxy::Kind;

// Runs the main thread's deliveries until `done` or 10 s.
bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    double now = engine::MainThread::Now();
    while (std::chrono::steady_clock::now() < deadline) {
        engine::MainThread::RunPending(now += 1.0 / 60.0);
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// One run of the client: what it heard.
struct Listener {
    explicit Listener(PushMessaging& push)
        : token(push.TokenReceived().Add([this](const std::string& t) { tokens.push_back(t); })),
          message(push.MessageReceived().Add([this](const PushMessage& m) { messages.push_back(m); })) {}
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
    engine::Subscription token;
    engine::Subscription message;
};

void Send(const ServerProcess& server, const nlohmann::json& request) {
    httplib::Client client = server.Client();
    const auto reply = client.Post("/v1/admin/push", Bearer(kAdminKey), request.dump(), "application/json");
    ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no answer");
}

std::string SavedSecret(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in).value("secret", "");
}

TEST(PushMessaging, DeliversMessagesKeepsTheDeviceAndNeverLogsTheSecret) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    TempFolder folder;
    engine::log::Capture log;
    const PushMessagingOptions options{.serverUrl = proxy.Url(), .deviceFile = folder / "PushDevice", .firstRetry = 10ms};
    std::string first;
    std::vector<std::string> secrets;
    {
        PushMessaging push(options);
        Listener heard(push);
        proxy.Set("/v1/push/messages", {.kind = Kind::Status, .times = 2});  // retried after a pause
        push.Start();
        ASSERT_TRUE(PumpUntil([&] { return !heard.tokens.empty(); }));
        first = heard.tokens[0];
        server.WaitForWaitingPolls(1);
        Send(server, {{"to", first}, {"type", "send_event"}, {"data", {{"a", "1"}, {"b", "2"}}}, {"from", "ops"}});
        ASSERT_TRUE(PumpUntil([&] { return !heard.messages.empty(); }));
        const PushMessage& m = heard.messages[0];
        EXPECT_EQ(m.from, "ops");
        EXPECT_EQ(m.messageType, "send_event");
        EXPECT_EQ(m.data, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
        EXPECT_FALSE(m.messageId.empty());
        EXPECT_GE(proxy.Hits("/v1/push/messages"), 3);
        server.WaitForWaitingPolls(1);  // the next poll has acknowledged it
        secrets.push_back(SavedSecret(folder / "PushDevice"));
    }
    struct stat info {};
    ASSERT_EQ(::stat((folder / "PushDevice").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "the polling secret is the device's key";

    // Sent while the game was closed: the kept device still gets it, under the same token.
    Send(server, {{"to", "all"}, {"type", "send_error"}, {"error", "late"}});
    {
        PushMessaging push(options);
        Listener heard(push);
        push.Start();
        ASSERT_TRUE(PumpUntil([&] { return !heard.messages.empty(); }));
        EXPECT_EQ(heard.tokens, std::vector<std::string>{first});
        EXPECT_EQ(heard.messages[0].error, "late");
        EXPECT_EQ(proxy.Hits("/v1/push/devices"), 1) << "no second registration";
    }

    // A device the server does not know (its database was reset) registers anew.
    std::ofstream(folder / "PushDevice") << R"({"token":"gone","secret":"not-a-secret"})";
    {
        PushMessaging push(options);
        Listener heard(push);
        push.Start();
        ASSERT_TRUE(PumpUntil([&] { return !heard.tokens.empty() && heard.tokens.back() != "gone"; }));
        EXPECT_NE(heard.tokens.back(), first);
        secrets.push_back(SavedSecret(folder / "PushDevice"));
    }
    for (const std::string& secret : secrets) {
        ASSERT_EQ(secret.size(), 64U);
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
}

// Registered while the player is signed in, the device is theirs on the server: at once when the
// sign-in comes just after the start, anew for a kept device that was nobody's, and for nobody
// (still working) when the server refuses the sign-in, without asking again and again.
TEST(PushMessaging, ADeviceRegisteredWhileSignedInIsLinkedToThePlayer) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    httplib::Client client = server.Client();
    const nlohmann::json session = Json(client.Post("/v1/auth/guest", "", "application/json"));
    const platform::cloud::PushUser player{session["user"]["userId"], session["idToken"]};
    const auto linked = [&] {
        std::vector<std::string> tokens;
        const nlohmann::json page = Json(client.Get("/v1/admin/players/" + player.userId, Bearer(kAdminKey)));
        for (const auto& d : page["devices"]) tokens.push_back(d["token"]);
        return tokens;
    };
    TempFolder folder;
    std::mutex mutex;
    std::optional<platform::cloud::PushUser> who;  // guarded by mutex
    const auto signIn = [&](std::optional<platform::cloud::PushUser> user) {
        const std::scoped_lock lock(mutex);
        who = std::move(user);
    };
    const PushMessagingOptions options{.serverUrl = proxy.Url(),
                                       .deviceFile = folder / "PushDevice",
                                       .signedInUser =
                                           [&] {
                                               const std::scoped_lock lock(mutex);
                                               return who;
                                           },
                                       .firstRetry = 10ms};
    const auto run = [&](const std::function<void()>& whileStarting, const PushMessagingOptions& o) {
        PushMessaging push(o);
        Listener heard(push);
        push.Start();
        whileStarting();
        EXPECT_TRUE(PumpUntil([&] { return !heard.tokens.empty(); }));
        return heard.tokens.empty() ? std::string() : heard.tokens.back();
    };

    // Signed in a moment after the start: the first registration already carries the sign-in.
    const std::string first = run(
        [&] {
            std::this_thread::sleep_for(100ms);
            signIn(player);
        },
        options);
    EXPECT_EQ(linked(), std::vector<std::string>{first});
    EXPECT_EQ(proxy.Hits("/v1/push/devices"), 1);

    // A kept device of nobody's (registered before the player ever signed in) is registered anew.
    const nlohmann::json anonymous = Json(client.Post("/v1/push/devices", "", "application/json"));
    std::ofstream(folder / "PushDevice") << anonymous.dump();
    const std::string second = run([] {}, options);
    EXPECT_NE(second, anonymous["token"]);
    EXPECT_EQ(linked(), (std::vector<std::string>{first, second}));

    // A sign-in the server refuses: registered for nobody, once, however often it polls.
    std::filesystem::remove(folder / "PushDevice");
    signIn(platform::cloud::PushUser{player.userId + "x", "not-a-token"});
    const int before = proxy.Hits("/v1/push/devices");
    PushMessagingOptions quick = options;
    quick.wait = 0s;
    EXPECT_FALSE(run([] { std::this_thread::sleep_for(200ms); }, quick).empty());
    EXPECT_GE(proxy.Hits("/v1/push/messages"), 5);
    EXPECT_EQ(proxy.Hits("/v1/push/devices") - before, 2) << "refused with the sign-in, then registered without it";
    EXPECT_EQ(linked().size(), 2U);
}

TEST(PushMessaging, AFailedPollResumesAfterTheLastMessageHeard) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    PushMessaging push({.serverUrl = proxy.Url(), .firstRetry = 10ms});
    Listener heard(push);
    push.Start();
    ASSERT_TRUE(PumpUntil([&] { return !heard.tokens.empty(); }));
    const std::string to = heard.tokens[0];
    Send(server, {{"to", to}, {"type", "send_event"}, {"data", {{"n", "1"}}}});
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() == 1; }));

    // Two polls fail after the second message is heard: the third must ask after it, not replay it.
    proxy.Set("/v1/push/messages", {.kind = Kind::Status, .times = 2});
    Send(server, {{"to", to}, {"type", "send_event"}, {"data", {{"n", "2"}}}});
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() == 2; }));
    server.WaitForWaitingPolls(1);
    Send(server, {{"to", to}, {"type", "send_event"}, {"data", {{"n", "3"}}}});
    ASSERT_TRUE(PumpUntil([&] { return heard.messages.size() >= 3; }));
    server.WaitForWaitingPolls(1);  // the reply after the third is in too
    PumpUntil([] { return true; });

    std::vector<std::string> order;
    for (const PushMessage& m : heard.messages) order.push_back(m.data.at("n"));
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_GE(proxy.Hits("/v1/push/messages"), 5) << "the two faults were met";
}

TEST(PushMessaging, ADeviceRefusedAtOnceIsRegisteredAgainOnlyAfterAPause) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    proxy.Set("/v1/push/messages", {.kind = Kind::Status, .status = 401});
    PushMessaging push({.serverUrl = proxy.Url(), .firstRetry = 20ms, .maxRetry = 1000ms});
    push.Start();
    std::this_thread::sleep_for(600ms);
    push.Stop();
    // Pauses of 20, 40, 80, 160, 320 ms fit in 600 ms: a handful, not a tight loop.
    EXPECT_LE(proxy.Hits("/v1/push/devices"), 8);
    EXPECT_GE(proxy.Hits("/v1/push/devices"), 2);
}

TEST(PushMessaging, StopCutsOffAPollOrAPauseAtOnce) {
    ServerProcess server;
    server.Start();
    struct Case {
        const char* what;
        std::string url;
        std::chrono::milliseconds firstRetry;
    };
    for (const Case& c : {Case{"a poll of 30 s", "http://127.0.0.1:" + std::to_string(server.Port()), 10ms},
                          Case{"a pause of 30 s", "http://127.0.0.1:1", 30000ms}}) {
        PushMessaging push({.serverUrl = c.url, .wait = 30s, .firstRetry = c.firstRetry});
        push.Start();
        if (c.firstRetry < 1s) {
            server.WaitForWaitingPolls(1);
        } else {
            std::this_thread::sleep_for(100ms);  // the refused registration is long over
        }
        const auto start = std::chrono::steady_clock::now();
        push.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "quitting must not wait out " << c.what;
        EXPECT_FALSE(push.Running());
    }

    // A quit can come at any moment, also while a poll is being opened.
    TempFolder folder;
    const PushMessagingOptions options{
        .serverUrl = "http://127.0.0.1:" + std::to_string(server.Port()), .deviceFile = folder / "PushDevice", .wait = 30s};
    {
        PushMessaging first(options);  // registers, so that later starts poll at once
        Listener heard(first);
        first.Start();
        ASSERT_TRUE(PumpUntil([&] { return !heard.tokens.empty(); }));
    }
    for (int i = 0; i < 40; ++i) {
        PushMessaging push(options);
        push.Start();
        std::this_thread::sleep_for(std::chrono::microseconds(25 * i));
        const auto start = std::chrono::steady_clock::now();
        push.Stop();
        ASSERT_LT(std::chrono::steady_clock::now() - start, 2s) << "stopped after " << 25 * i << " us";
    }
}

}  // namespace
