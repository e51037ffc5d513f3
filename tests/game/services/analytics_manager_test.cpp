// Each operation's log line and the one event it sends.

#include "game/services/analytics_manager.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/saves/player_data_links.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::analytics::AnalyticsValue;
using platform::analytics::AnalyticsValues;

// The tests drive the static AnalyticsManager against a recording service that turns each call it
// receives into one string, so an operation's effect can be compared as plain text. The fixture
// hands that service to the manager before each test and captures the log beside it. One table
// checks that an operation writes a single log line and makes a single service call. The other
// tests cover events raised while no service is set, and coins reported through the player-data
// links. Value lists are flattened into the same string, in the order the container yields them.
std::string Text(const AnalyticsValues& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += " " + key + "=";
        // The generic visitor formats whichever alternative the variant holds, so 42 becomes "42"
        // and a bool becomes "true" or "false". With the leading space of each pair, the result
        // can be appended straight to an event name, and an empty list adds nothing.
        std::visit([&out](const auto& v) { out += fmt::format("{}", v); }, value);
    }
    return out;
}

// Writes each call down as one line.
class RecordingService final : public platform::analytics::IAnalyticsService {
public:
    std::vector<std::string> calls;

    void ItemSpent(const std::string& c, const std::string& t, std::int64_t n, const std::string& id) override {
        calls.push_back(fmt::format("ItemSpent {} {} {} {}", c, t, n, id));
    }
    void ItemAcquired(const std::string& c, const std::string& t, std::int64_t n, const std::string& id) override {
        calls.push_back(fmt::format("ItemAcquired {} {} {} {}", c, t, n, id));
    }
    void LevelStart(const std::string& name) override { calls.push_back("LevelStart " + name); }
    void LevelComplete(const std::string& name, const AnalyticsValues& v) override {
        calls.push_back("LevelComplete " + name + Text(v));
    }
    // The bool is printed by fmt in lower case, while the manager's own log line writes True or
    // False. This is why the two expected strings of one table row differ in case.
    void AdStart(bool r, const std::string& n) override { calls.push_back(fmt::format("AdStart {} {}", r, n)); }
    void AdSkip(bool r, const std::string& n) override { calls.push_back(fmt::format("AdSkip {} {}", r, n)); }
    void AdComplete(bool r, const std::string& n) override { calls.push_back(fmt::format("AdComplete {} {}", r, n)); }
    void CustomEvent(const std::string& name, const AnalyticsValues& v) override { calls.push_back("Custom " + name + Text(v)); }
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    // The manager is static, so it has to be given this test's service each time; the member
    // itself is already built when SetUp runs.
    void SetUp() override { AnalyticsManager::SetService(service); }

    // Declared first, so it is built before the service and the log capture and destroyed after
    // them.
    engine::App app;  // the manager's service and the player-data links are its own
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
    engine::log::Capture log;
};

TEST_F(AnalyticsManagerTest, EachOperationLogsItsLineAndSendsOneEvent) {
    struct Case {
        std::function<void()> call;
        std::string line;
        std::string event;
    };
    // Lines are compared exactly, trailing spaces included: "count:500 " for spending ends with
    // one, "count:25" for collecting does not.
    const Case cases[] = {
        {[] { AnalyticsManager::SpendCoins(500); }, "[Analytics] SendSpendCoins count:500 ",
         "ItemSpent soft CoinSpend 500 Coins"},
        {[] { AnalyticsManager::CollectCoins(25); }, "[Analytics] SendCollectCoins count:25",
         "ItemAcquired soft CoinCollected 25 Coins"},
        {[] { AnalyticsManager::MiniGameStart("Run"); }, "[Analytics] MiniGameStart Run", "LevelStart Run"},
        {[] { AnalyticsManager::MiniGameComplete("StackJump", 42, 3); }, "[Analytics] MiniGameComplete StackJump score:42 zone:3",
         "LevelComplete StackJump MaxScore=42 MaxZone=3"},
        {[] { AnalyticsManager::UnlockCharacter(4, "Bob"); }, "[Analytics] UnlockCharacter Bob UnlockedCount:4 ",
         "Custom UnlockCharacter CharacterName=Bob UnlockedCharacterCount=4"},
        {[] { AnalyticsManager::AdStart(true, "RewardedVideo"); }, "[Analytics] AdStart rewarded:True placementId:RewardedVideo",
         "AdStart true RewardedVideo"},
        {[] { AnalyticsManager::AdSkip(true, "RewardedVideo"); }, "[Analytics] AdSkip rewarded:True placementId:RewardedVideo",
         "AdSkip true RewardedVideo"},
        {[] { AnalyticsManager::AdComplete(false, "X"); }, "[Analytics] AdComplete rewarded:False placementId:X",
         "AdComplete false X"},
        {[] { AnalyticsManager::PersonalizedAds(false); }, "[Analytics] PersonalizedAds Allowed:False",
         "Custom PersonalizedAds Allowed=false"},
    };
    for (const Case& c : cases) {
        // Both recorders are emptied before the call, so what is counted afterwards belongs to
        // this row alone.
        log.Clear();
        service->calls.clear();
        c.call();
        const auto lines = log.Lines();
        // This must stop the test on a mismatch, because the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1U) << c.line;
        EXPECT_EQ(lines[0].text, c.line);
        // Comparing the whole vector checks the text and also that exactly one event was sent.
        EXPECT_EQ(service->calls, std::vector<std::string>{c.event}) << c.line;
    }
}

TEST_F(AnalyticsManagerTest, EventsBeforeTheServiceWaitForIt) {
    // Takes away the service that SetUp installed, so the next two events have nowhere to go yet.
    AnalyticsManager::SetService(nullptr);
    AnalyticsManager::MiniGameStart("Run");
    AnalyticsManager::SpendCoins(10);
    EXPECT_TRUE(service->calls.empty());
    AnalyticsManager::SetService(service);
    // Setting the service delivers the held events in the order they were raised, before any
    // further call to the manager.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"LevelStart Run", "ItemSpent soft CoinSpend 10 Coins"}));
}

// The coins are collected through the links' accessor instead of the static class, and the same
// service must still hear of them.
TEST_F(AnalyticsManagerTest, ThePlayerDataFacadesReportCoinsThroughIt) {
    PlayerSavesResource::PlayerDataLinks::AnalyticsManager().CollectCoins(7);
    EXPECT_EQ(service->calls, std::vector<std::string>{"ItemAcquired soft CoinCollected 7 Coins"});
}

}  // namespace
