/*
 * Checks the connection worker's callback ping, its awaitable ping and its status event against a
 * reachability setting the tests control. The fixture puts the check and the worker on one node,
 * runs a frame, then subscribes, so `_announced` holds only changes raised after set-up. Each test
 * pings and steps frames itself, which lets it tell an immediate answer from one that waits for
 * the frame's end.
 */
#include "game/startup/connection_worker.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "platform/device/reachability.h"

#include <gtest/gtest.h>

namespace {

class ConnectionWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::device::Reachability::SetServerUrl("http://127.0.0.1:9");
        engine::Node& node = engine::Scenes::Active().CreateNode("ConnectionWorker");
        node.AddComponent<ReachabilityCheck>();
        node.AddComponent<ConnectionWorker>();
        _app.Frame();
        _subscription = ConnectionWorker::InternetStatusChange().Add([this](bool up) { _announced.push_back(up); });
    }
    // The switch is a static one, so an offline test has to undo it for the next.
    void TearDown() override { platform::device::Reachability::SetForcedOffline(false); }

    engine::App _app{engine::AppOptions{.headless = true}};
    // Declared after `_app`, so it is released while the app still exists.
    engine::Subscription _subscription;
    std::vector<bool> _announced;
};

TEST_F(ConnectionWorkerTest, NoNetworkFailsAtOnceAndTheAsyncCheckAfterThreeTries) {
    platform::device::Reachability::SetForcedOffline(true);
    int failed = 0;
    ConnectionWorker::Instance()->Ping([] { FAIL() << "no network"; }, [&] { ++failed; });
    EXPECT_EQ(failed, 1) << "in the same frame";
    EXPECT_EQ(_announced, std::vector<bool>{false});

    // No callback is involved here: the task is polled frame by frame, and must take 0.25 to 0.35
    // s.
    const engine::Task<bool> ping = ConnectionWorker::Instance()->PingAsync({});
    const double start = engine::Time::RealTime();
    ASSERT_TRUE(_app.RunUntil([&] { return ping.IsDone(); }, 100));
    EXPECT_FALSE(ping.Result());
    EXPECT_NEAR(engine::Time::RealTime() - start, 0.3, 0.05);
}

TEST_F(ConnectionWorkerTest, AFirstPositiveCheckIsConfirmedAtTheEndOfTheFrameAndASecondPingReplacesIt) {
    int first = 0, second = 0;
    ConnectionWorker::Instance()->Ping([&] { ++first; });
    ConnectionWorker::Instance()->Ping([&] { ++second; });
    EXPECT_EQ(second, 0) << "waits for the end of the frame";
    _app.Frame();
    EXPECT_EQ(first, 0) << "stopped by the second ping";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(_announced, std::vector<bool>{true});
    ConnectionWorker::Instance()->Ping([&] { ++second; });
    EXPECT_EQ(second, 2) << "within 10 s of a confirmed check: at once";
}

}  // namespace
