#pragma once
// The game's one door to the device's notification scheduler: builds and schedules a notification
// with the texts of the selected language, records the ids of scheduled ones in the preference
// store, writes the pending list to the log and reads which notification the player clicked.
//
//   PushNotificationWrapper::ScheduleEggReady(readyTime, 2);   // id 2, one of the five egg texts
//
// With no scheduler running (before start-up has made one) nothing can be created and the
// scheduling calls return false. Main thread only.

#include "game/shared/notification_data.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace LocalNotifications {

class PushNotificationWrapper {
public:
    PushNotificationWrapper() = delete;

    using TimePoint = std::chrono::system_clock::time_point;

    // The preference key of a kind's scheduled id is this followed by the kind's name.
    static constexpr std::string_view PREFS_KEY = "notificationType_";

    // False when the scheduler could not create a notification; a kind without texts in the
    // selected language throws "Notification {language}/{kind} does not exist".
    static bool ScheduleNotification(ENotification type, TimePoint time, int id);
    // One of EggReady1..EggReady5 at random, with the slot as the notification's id.
    static bool ScheduleEggReady(TimePoint time, std::uint8_t slotId);
    // Withdraws the scheduled notification with `id`; false when there was none.
    static bool CancelNotification(int id);

    // Takes the id of the notification the player last clicked, when it is a new one.
    static void CheckLastNotificationIntent();
    // -1 until one is taken in this App.
    static int LastNotificationID();

    // "[PN] " and a line break, then "ID: {0} Time: {1} Scheduled: {2}" per pending notification,
    // as one log entry. Times are UTC, "0001-01-01 00:00:00" for none; an id of none is -1.
    static std::string PendingNotificationsText();
    static void LogPendingNotifications();

    // Stores `id` under PREFS_KEY + the kind's name; no id, or -1, deletes the key.
    static void RecordScheduledNotificationID(ENotification type, std::optional<int> id = std::nullopt);
    // The stored id, or -1 when there is none.
    static int ReadScheduledNotificationID(ENotification type);

private:
    static std::string PrefsKey(ENotification type);
};

}  // namespace LocalNotifications
