#pragma once
// What the player-data facades need from the score, analytics and sign-in areas, kept to the calls
// they make. Start-up installs the real ones; until then stand-ins that do nothing answer, and the
// provider reads as None (offline), so nothing is sent anywhere. The links are the current App's.

#include "game/shared/types.h"

#include <functional>
#include <memory>

namespace PlayerSavesResource {

// The leaderboards' side of a new best score.
class IScoreReporting {
public:
    virtual ~IScoreReporting() = default;
    virtual void SetNewHighScore(EMiniGame game, int score) = 0;  // the weekly entry
    virtual void SetBestScore(int score) = 0;                     // the all-time sum
};

class ICoinAnalytics {
public:
    virtual ~ICoinAnalytics() = default;
    virtual void CollectCoins(int count) = 0;
    virtual void SpendCoins(int count) = 0;
};

class PlayerDataLinks {
public:
    PlayerDataLinks() = delete;

    // Null puts the stand-in back.
    static void SetScoreManager(std::shared_ptr<IScoreReporting> scoreManager);
    static void SetAnalyticsManager(std::shared_ptr<ICoinAnalytics> analyticsManager);
    // The provider of the current credential; null reads as None.
    static void SetCredentialProvider(std::function<LoginProvider()> provider);

    static IScoreReporting& ScoreManager();
    static ICoinAnalytics& AnalyticsManager();
    static LoginProvider CurrentProvider();
};

}  // namespace PlayerSavesResource
