#pragma once
// One local notification as the scheduler holds it, and what the scheduler reports about the ones
// it holds. Plain values; any thread.

#include <chrono>
#include <optional>
#include <string>

namespace platform::notifications {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

struct Notification {
    std::optional<int> id;                  // a later notification with the same id replaces this one
    std::string title;
    std::string body;
    std::optional<TimePoint> deliveryTime;  // none: at the next delivery check
    std::string smallIcon;                  // icon names, "icon_0" or "icon_1" (see IconFile)
    std::string largeIcon;
};

// One line of the scheduler's pending list.
struct PendingNotification {
    std::optional<int> id;
    std::optional<TimePoint> deliveryTime;
    bool scheduled = false;
};

// The notification the player clicked.
struct NotificationIntent {
    int id = -1;
};

}  // namespace platform::notifications
