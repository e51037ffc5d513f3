#pragma once
// The one place the game reports player behaviour from: each operation writes its "[Analytics]"
// log line and sends one event to the analytics service. Main thread only.
//
// Start-up installs the service (SetService); until then events wait in memory and go to the
// service the moment it is set, so nothing reported during start-up is lost.

#include "platform/analytics/analytics_service.h"

#include <memory>
#include <string>

class AnalyticsManager {
public:
    AnalyticsManager() = delete;

    static void SpendCoins(int count);
    static void CollectCoins(int count);
    static void MiniGameStart(const std::string& mimiGameName);
    static void MiniGameComplete(const std::string& mimiGameName, int score, int zone);
    static void UnlockCharacter(int characterUnlockedCount, const std::string& characterName);
    static void AdStart(bool rewarded, const std::string& placementId);
    static void AdSkip(bool rewarded, const std::string& placementId);
    static void AdComplete(bool rewarded, const std::string& placementId);
    static void PersonalizedAds(bool result);

    // Installs the service, hands it the events that waited, and links the player-data facades'
    // coin reports to this manager. Null goes back to waiting in memory.
    static void SetService(std::shared_ptr<platform::analytics::IAnalyticsService> service);
};
