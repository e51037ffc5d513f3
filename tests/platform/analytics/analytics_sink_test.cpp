// The analytics sink against the real server: the wire forms, and nothing lost or counted twice
// across failed sends, lost replies and restarts.

#include "engine/core/log.h"
#include "platform/analytics/analytics_sink.h"
#include "platform/analytics/http_event_sender.h"
#include "server/server_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>

namespace platform::analytics {
namespace {

using nlohmann::json;
using pt::server::testing::Bearer;
using pt::server::testing::kAdminKey;
using pt::server::testing::Json;
using pt::server::testing::ServerProcess;
using pt::server::testing::TempFolder;

// Drives the sink and its event file against a server process, then asks that server what it
// counted. Events are kept in the file and sent from the sink's own thread, so the tests poll with
// a 20 s limit instead of reading results at once. Destroying a sink and making another on the
// same file plays the part of a game restart. PendingCount falls to 0 for acknowledged and for
// refused events alike, so the server's counts settle which of the two happened.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A file that can't be opened counts as 0 lines and blank lines are left out; a last line without
// a newline still counts.
std::size_t FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.empty() ? 0 : 1;
    return n;
}

// Delivers for real, then reports the reply as lost: what a crash between send and acknowledge,
// or a dropped connection after the server committed, looks like to the sink.
class LostReplySender final : public IEventSender {
public:
    SendResult Send(const AnalyticsSession& session, const json& events) override {
        const SendResult real = _http.Send(session, events);
        // Accepted becomes Failed after the server has stored the batch, so the sink keeps it and
        // sends it again; other results pass unchanged.
        return real.kind == SendResult::Kind::Accepted ? SendResult{SendResult::Kind::Failed, "reply lost"} : real;
    }

private:
    HttpEventSender _http;
};

class AnalyticsSinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine::log::SetConsoleEnabled(false); }
    static void TearDownTestSuite() { engine::log::SetConsoleEnabled(true); }

    void SetUp() override {
        server.Start();
        auto client = server.Client();
        token = Json(client.Post("/v1/auth/guest", "", "application/json")).at("idToken");
    }

    // A sink on the test's file, with a session while `signedIn` holds.
    std::unique_ptr<AnalyticsSink> Sink(std::unique_ptr<IEventSender> sender = nullptr) {
        // With no batch delay events need not wait for company, and equal first and longest retry
        // delays keep retries at a steady 20 ms.
        AnalyticsSink::Options options{.file = folder / "events.jsonl",
                                       .session = [this]() -> std::optional<AnalyticsSession> {
                                           if (!signedIn) return std::nullopt;
                                           return AnalyticsSession{"http://127.0.0.1:" + std::to_string(port.load()), token};
                                       },
                                       .sender = std::move(sender),
                                       .batchDelay = std::chrono::milliseconds(0),
                                       .retryDelay = std::chrono::milliseconds(20),
                                       .retryMax = std::chrono::milliseconds(20)};
        // Set before the sink is made, since the sink may ask for its session at once. After a
        // server restart, the next call picks up the current port.
        port = server.Port();
        return std::make_unique<AnalyticsSink>(std::move(options));
    }

    json Counts() {
        auto client = server.Client();
        return Json(client.Get("/v1/admin/analytics/counts", Bearer(kAdminKey)))["counts"];
    }

    TempFolder folder;
    ServerProcess server;
    std::string token;
    // Atomic, like port, because the sink may ask for its session from its own thread while a test
    // changes them; token is written in SetUp, before a sink exists.
    std::atomic<bool> signedIn{true};
    std::atomic<int> port{0};
};

TEST_F(AnalyticsSinkTest, EveryKindOfEventReachesTheServerInItsForm) {
    auto sink = Sink();
    sink->ItemSpent("soft", "CoinSpend", 500, "Coins");
    sink->ItemAcquired("soft", "CoinCollected", 12, "Coins");
    sink->LevelStart("Run");
    sink->LevelComplete("Run", {{"MaxScore", std::int64_t{40}}, {"MaxZone", std::int64_t{2}}});
    sink->AdStart(true, "RewardedVideo");
    sink->AdSkip(true, "RewardedVideo");
    sink->AdComplete(true, "RewardedVideo");
    sink->CustomEvent("UnlockCharacter", {{"UnlockedCharacterCount", std::int64_t{4}}, {"CharacterName", std::string("Bob")}});
    sink->CustomEvent("PersonalizedAds", {{"Allowed", false}});
    ASSERT_TRUE(WaitFor([&] { return sink->PendingCount() == 0; }));

    // Custom events are counted under their own names, the others under their kind:
    // LevelStart("Run") adds to LevelStart, not to Run.
    const json want = {{"AdComplete", 1}, {"AdSkip", 1},        {"AdStart", 1},         {"ItemAcquired", 1},
                       {"ItemSpent", 1},  {"LevelComplete", 1}, {"LevelStart", 1},      {"PersonalizedAds", 1},
                       {"UnlockCharacter", 1}};
    EXPECT_EQ(Counts(), want);
    // The sink's thread rewrites the file after it counts the acknowledgement.
    EXPECT_TRUE(WaitFor([&] { return FileLines(folder / "events.jsonl") == 0U; })) << "acknowledged events leave the file";
}

TEST_F(AnalyticsSinkTest, EventsOutliveAFailedSendAndARestartAndArriveOnce) {
    server.Stop();
    {
        auto sink = Sink();
        sink->LevelStart("Run");
        sink->LevelStart("StackJump");
        ASSERT_TRUE(WaitFor([&] { return sink->Attempts() >= 2; })) << "the sink retries";
        EXPECT_EQ(sink->PendingCount(), 2U);
    }  // the game quits with the server still down
    EXPECT_EQ(FileLines(folder / "events.jsonl"), 2U);

    server.Start();
    // This sink is given no events of its own: what it sends comes from the file the first one
    // left.
    auto sink = Sink();
    ASSERT_TRUE(WaitFor([&] { return sink->PendingCount() == 0; }));
    EXPECT_EQ(Counts(), json({{"LevelStart", 2}}));
}

TEST_F(AnalyticsSinkTest, ABatchWhoseReplyWasLostIsResentAndCountedOnce) {
    {
        auto sink = Sink(std::make_unique<LostReplySender>());
        sink->AdStart(true, "RewardedVideo");
        ASSERT_TRUE(WaitFor([&] { return sink->Attempts() >= 2; }));
        EXPECT_EQ(sink->PendingCount(), 1U) << "never acknowledged";
    }
    auto sink = Sink();
    ASSERT_TRUE(WaitFor([&] { return sink->PendingCount() == 0; }));
    // The event was delivered by the first sink and again by this one, yet counts once, so what
    // the server knows it by has to survive in the file.
    EXPECT_EQ(Counts(), json({{"AdStart", 1}}));
}

TEST_F(AnalyticsSinkTest, WithoutASessionEventsWaitUntilOneBegins) {
    signedIn = false;
    auto sink = Sink();
    sink->LevelStart("FutureTwist");
    // Five times the 20 ms retry delay, so a sink that tried without a session would show attempts
    // by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink->Attempts(), 0U);
    EXPECT_EQ(FileLines(folder / "events.jsonl"), 1U) << "kept on disk while offline";

    signedIn = true;
    sink->Flush();
    ASSERT_TRUE(WaitFor([&] { return sink->PendingCount() == 0; }));
    EXPECT_EQ(Counts(), json({{"LevelStart", 1}}));
}

TEST_F(AnalyticsSinkTest, AnEventTheServerRefusesIsDroppedAloneAndTheRestGo) {
    engine::log::Capture log;
    auto sink = Sink();
    sink->LevelStart("Run");
    // Placed between two good events, so a batch refused as a whole, or cut off at the bad one,
    // would lose a LevelStart.
    sink->CustomEvent(std::string(65, 'x'), {});  // a name longer than the server takes
    sink->LevelStart("Run");
    ASSERT_TRUE(WaitFor([&] { return sink->PendingCount() == 0; }));
    EXPECT_EQ(Counts(), json({{"LevelStart", 2}}));
    EXPECT_EQ(log.Count("The server refused event", engine::log::Level::Error), 1U);
}

TEST(EventLogTest, ATornLastLineIsDroppedAndTheFileMadeWholeAgain) {
    TempFolder folder;
    const auto file = folder / "events.jsonl";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the log reads it. The second line stops inside a value and has no newline, as after a crash
    // in mid-write.
    std::ofstream(file) << R"({"event":"LevelStart","name":"Run"})" "\n" R"({"event":"Lev)";
    EventLog log(file);
    const std::vector<json> events = log.Load();
    ASSERT_EQ(events.size(), 1U);
    log.Append({json{{"event", "LevelStart"}, {"name", "StackJump"}}});
    // A fresh EventLog reads the file itself: had the torn text stayed, the new event would share
    // its line, which could not be parsed, and 1 would come back.
    EXPECT_EQ(EventLog(file).Load().size(), 2U) << "the next append did not glue onto the torn line";
}

}  // namespace
}  // namespace platform::analytics
