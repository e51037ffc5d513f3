/*
 * Keeps one set of links per App and hands them out to the player-data code. The setters swap a
 * link at any time, and the getters look it up on each call, so a replacement is seen at once.
 */
#include "game/saves/player_data_links.h"

#include "engine/core/app.h"

namespace PlayerSavesResource {

namespace {

class NoScoreReporting final : public IScoreReporting {
public:
    void SetNewHighScore(EMiniGame, int) override {}
    void SetBestScore(int) override {}
};

class NoCoinAnalytics final : public ICoinAnalytics {
public:
    void CollectCoins(int) override {}
    void SpendCoins(int) override {}
};

struct Links {
    std::shared_ptr<IScoreReporting> scoreManager = std::make_shared<NoScoreReporting>();
    std::shared_ptr<ICoinAnalytics> analyticsManager = std::make_shared<NoCoinAnalytics>();
    std::function<LoginProvider()> provider;
};

Links& L() { return engine::App::Current().Local<Links>(); }

}  // namespace

void PlayerDataLinks::SetScoreManager(std::shared_ptr<IScoreReporting> scoreManager) {
    L().scoreManager = scoreManager ? std::move(scoreManager) : std::make_shared<NoScoreReporting>();
}

void PlayerDataLinks::SetAnalyticsManager(std::shared_ptr<ICoinAnalytics> analyticsManager) {
    L().analyticsManager = analyticsManager ? std::move(analyticsManager) : std::make_shared<NoCoinAnalytics>();
}

void PlayerDataLinks::SetCredentialProvider(std::function<LoginProvider()> provider) { L().provider = std::move(provider); }

// The reference doesn't keep the object alive; fetch it again rather than storing it across a call
// to the setter.
IScoreReporting& PlayerDataLinks::ScoreManager() { return *L().scoreManager; }
ICoinAnalytics& PlayerDataLinks::AnalyticsManager() { return *L().analyticsManager; }
// Calling an empty std::function throws, hence the test first.
LoginProvider PlayerDataLinks::CurrentProvider() { return L().provider ? L().provider() : LoginProvider::None; }

}  // namespace PlayerSavesResource
