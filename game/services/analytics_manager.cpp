/*
 * Logs each player event and turns it into a closure that sends it to the analytics service. The
 * reporting methods capture copies of their arguments and pass the closure to Dispatch, which runs
 * it at once when a service is set and otherwise queues it in the App's State. SetService installs
 * the service and replays the queue in order. It also routes the player data's coin changes back
 * through CollectCoins and SpendCoins, so those take the same path as direct reports.
 */
#include "game/services/analytics_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/saves/player_data_links.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using platform::analytics::IAnalyticsService;
using Send = std::function<void(IAnalyticsService&)>;

// Kept for the rare event before start-up sets the service; a few at most.
constexpr std::size_t kMaxWaiting = 1000;

// Belongs to the App, so the service and the queue are shared by all the static methods and do not
// carry over to another App.
struct State {
    std::shared_ptr<IAnalyticsService> service;
    std::vector<Send> waiting;  // events reported before a service was set, oldest first
};

State& S() { return engine::App::Current().Local<State>(); }

// The closure may run long after the caller has returned, so it must own what it uses: capture by
// value, never by reference. With no service and 1000 events already waiting, a new one is dropped
// and the oldest are kept; its log line has been written by then.
void Dispatch(Send send) {
    State& s = S();
    if (s.service) {
        send(*s.service);
    } else if (s.waiting.size() < kMaxWaiting) {
        s.waiting.push_back(std::move(send));
    }
}

// Spelling for the log lines only; the service receives the bool itself.
const char* Flag(bool value) { return value ? "True" : "False"; }

constexpr const char* kSoft = "soft";
constexpr const char* kCoins = "Coins";

// Lets the player-data code report coins through an interface. It holds no state, so a fresh one
// can replace it at any time.
class CoinAnalyticsLink final : public PlayerSavesResource::ICoinAnalytics {
public:
    void CollectCoins(int count) override { AnalyticsManager::CollectCoins(count); }
    void SpendCoins(int count) override { AnalyticsManager::SpendCoins(count); }
};

}  // namespace

void AnalyticsManager::SpendCoins(int count) {
    engine::log::Info("[Analytics] SendSpendCoins count:{} ", count);
    // The count goes through unchanged; ItemSpent against ItemAcquired tells the direction, not a
    // sign.
    Dispatch([count](IAnalyticsService& a) { a.ItemSpent(kSoft, "CoinSpend", count, kCoins); });
}

void AnalyticsManager::CollectCoins(int count) {
    engine::log::Info("[Analytics] SendCollectCoins count:{}", count);
    Dispatch([count](IAnalyticsService& a) { a.ItemAcquired(kSoft, "CoinCollected", count, kCoins); });
}

void AnalyticsManager::MiniGameStart(const std::string& mimiGameName) {
    engine::log::Info("[Analytics] MiniGameStart {}", mimiGameName);
    Dispatch([mimiGameName](IAnalyticsService& a) { a.LevelStart(mimiGameName); });
}

void AnalyticsManager::MiniGameComplete(const std::string& mimiGameName, int score, int zone) {
    engine::log::Info("[Analytics] MiniGameComplete {} score:{} zone:{}", mimiGameName, score, zone);
    Dispatch([mimiGameName, score, zone](IAnalyticsService& a) {
        // Score and zone are widened explicitly so that the parameters carry 64-bit integers.
        a.LevelComplete(mimiGameName, {{"MaxScore", std::int64_t{score}}, {"MaxZone", std::int64_t{zone}}});
    });
}

void AnalyticsManager::UnlockCharacter(int characterUnlockedCount, const std::string& characterName) {
    engine::log::Info("[Analytics] UnlockCharacter {} UnlockedCount:{} ", characterName, characterUnlockedCount);
    Dispatch([characterUnlockedCount, characterName](IAnalyticsService& a) {
        a.CustomEvent("UnlockCharacter",
                      {{"UnlockedCharacterCount", std::int64_t{characterUnlockedCount}}, {"CharacterName", characterName}});
    });
}

// The placement text fills the event's ad-network field; no placement is sent.
void AnalyticsManager::AdStart(bool rewarded, const std::string& placementId) {
    engine::log::Info("[Analytics] AdStart rewarded:{} placementId:{}", Flag(rewarded), placementId);
    Dispatch([rewarded, placementId](IAnalyticsService& a) { a.AdStart(rewarded, placementId); });
}

void AnalyticsManager::AdSkip(bool rewarded, const std::string& placementId) {
    engine::log::Info("[Analytics] AdSkip rewarded:{} placementId:{}", Flag(rewarded), placementId);
    Dispatch([rewarded, placementId](IAnalyticsService& a) { a.AdSkip(rewarded, placementId); });
}

void AnalyticsManager::AdComplete(bool rewarded, const std::string& placementId) {
    engine::log::Info("[Analytics] AdComplete rewarded:{} placementId:{}", Flag(rewarded), placementId);
    Dispatch([rewarded, placementId](IAnalyticsService& a) { a.AdComplete(rewarded, placementId); });
}

void AnalyticsManager::PersonalizedAds(bool result) {
    engine::log::Info("[Analytics] PersonalizedAds Allowed:{}", Flag(result));
    Dispatch([result](IAnalyticsService& a) { a.CustomEvent("PersonalizedAds", {{"Allowed", result}}); });
}

void AnalyticsManager::SetService(std::shared_ptr<IAnalyticsService> service) {
    State& s = S();
    s.service = std::move(service);
    // Done for a null service too, so coin changes still reach Dispatch and wait there.
    PlayerSavesResource::PlayerDataLinks::SetAnalyticsManager(std::make_shared<CoinAnalyticsLink>());
    if (!s.service) return;
    // The queue is emptied before the first send, so each event goes out once. The service is
    // already in place, so an event reported during the replay is sent directly and not added to
    // the list being walked.
    for (const Send& send : std::exchange(s.waiting, {})) send(*s.service);
}
