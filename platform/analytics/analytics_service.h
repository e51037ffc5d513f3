#pragma once
// The analytics event service as the game sees it: the standard events and custom events with a
// small map of values. Main thread only; delivery is the implementation's business and never
// blocks the caller.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace platform::analytics {

using AnalyticsValue = std::variant<std::int64_t, std::string, bool>;
using AnalyticsValues = std::map<std::string, AnalyticsValue>;

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;

    virtual void ItemSpent(const std::string& currencyType, const std::string& transactionContext, std::int64_t amount,
                           const std::string& itemId) = 0;
    virtual void ItemAcquired(const std::string& currencyType, const std::string& transactionContext,
                              std::int64_t amount, const std::string& itemId) = 0;
    virtual void LevelStart(const std::string& name) = 0;
    virtual void LevelComplete(const std::string& name, const AnalyticsValues& values) = 0;
    virtual void AdStart(bool rewarded, const std::string& adNetwork) = 0;
    virtual void AdSkip(bool rewarded, const std::string& adNetwork) = 0;
    virtual void AdComplete(bool rewarded, const std::string& adNetwork) = 0;
    virtual void CustomEvent(const std::string& name, const AnalyticsValues& values) = 0;
};

}  // namespace platform::analytics
