/*
 * Builds notifications from localised texts and hands them to the platform's scheduler, which is
 * looked up on each call and may be absent. ScheduleEggReady picks a text and goes through
 * ScheduleNotification, the one place that fills in and places a notification. Ids recorded in the
 * preferences outlast the process, while the last opened id lives only as long as the App.
 */
#include "game/services/push_notification_wrapper.h"

#include "game/localisation/localization_manager.h"
#include "game/shared/resources_loader.h"

#include "platform/notifications/notifications_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/prefs.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

namespace LocalNotifications {

namespace {

using platform::notifications::NotificationsManager;

// Fractions of a second are cut, not rounded: 12:00:05.900 prints as 12:00:05.
std::string FormatTime(const std::optional<PushNotificationWrapper::TimePoint>& time) {
    if (!time) return "0001-01-01 00:00:00";
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(*time));
}

// The notification the player last opened the game from; one per App.
struct LastIntent {
    int id = -1;
};

int& LastID() { return engine::App::Current().Local<LastIntent>().id; }

}  // namespace

int PushNotificationWrapper::LastNotificationID() { return LastID(); }

bool PushNotificationWrapper::ScheduleNotification(ENotification type, TimePoint time, int id) {
    platform::notifications::NotificationScheduler* scheduler = NotificationsManager::Scheduler();
    std::optional<platform::notifications::Notification> notification;
    if (scheduler) notification = scheduler->CreateNotification();
    // Covers both a missing scheduler and one that created nothing, and comes before the texts are
    // looked up.
    if (!notification) {
        engine::log::Warning("[PN] No notification could be created for {}", ToString(type));
        return false;
    }
    // A throw for missing texts leaves here before anything is scheduled, so no half-filled
    // notification is placed.
    const NotificationData data =
        ResourcesLoader::GetNotificationData(type, Localisation::LocalizationManager::SelectedLanguage());
    notification->id = id;
    notification->title = data.Title();
    notification->body = data.Body();
    notification->deliveryTime = time;
    notification->smallIcon = "icon_0";
    notification->largeIcon = "icon_1";
    scheduler->Schedule(std::move(*notification));
    LogPendingNotifications();
    return true;
}

bool PushNotificationWrapper::ScheduleEggReady(TimePoint time, std::uint8_t slotId) {
    // The pick is used as an index, so it relies on RangeInt leaving out its upper bound: with
    // five kinds it gives 0 to 4.
    const int pick = engine::Random::RangeInt(0, static_cast<int>(kEggReadyNotifications.size()));
    // The slot doubles as the id, so slot 2's notification can later be cancelled with
    // CancelNotification(2) and no stored record.
    return ScheduleNotification(kEggReadyNotifications[static_cast<std::size_t>(pick)], time, slotId);
}

bool PushNotificationWrapper::CancelNotification(int id) {
    platform::notifications::NotificationScheduler* scheduler = NotificationsManager::Scheduler();
    return scheduler && scheduler->Cancel(id);
}

void PushNotificationWrapper::CheckLastNotificationIntent() {
    const platform::notifications::NotificationScheduler* scheduler = NotificationsManager::Scheduler();
    if (!scheduler) return;
    const std::optional<platform::notifications::NotificationIntent> intent = scheduler->LastNotificationIntent();
    // The runner calls this at start and on every return to the game, so the same intent can come
    // up again; comparing ids keeps it from being logged each time.
    if (intent && intent->id != LastID()) {
        LastID() = intent->id;
        engine::log::Info("[PN] Opened from notification {}", intent->id);
    }
}

std::string PushNotificationWrapper::PendingNotificationsText() {
    std::vector<std::string> lines;
    if (const auto* scheduler = NotificationsManager::Scheduler()) {
        for (const platform::notifications::PendingNotification& n : scheduler->PendingNotifications()) {
            lines.push_back(fmt::format("ID: {} Time: {} Scheduled: {}", n.id.value_or(-1), FormatTime(n.deliveryTime),
                                        n.scheduled ? "True" : "False"));
        }
    }
    return fmt::format("[PN] \n{}", fmt::join(lines, "\n"));
}

// The text is passed as an argument, so braces in it are not read as format fields.
void PushNotificationWrapper::LogPendingNotifications() { engine::log::Info("{}", PendingNotificationsText()); }

// The kind's name is part of the stored key: renaming a kind would leave ids saved under the old
// name unread.
std::string PushNotificationWrapper::PrefsKey(ENotification type) { return fmt::format("{}{}", PREFS_KEY, ToString(type)); }

void PushNotificationWrapper::RecordScheduledNotificationID(ENotification type, std::optional<int> id) {
    // Deleting the key and storing -1 would read back alike, as ReadScheduledNotificationID falls
    // back to -1.
    if (id && *id != -1) {
        engine::Prefs::SetInt(PrefsKey(type), *id);
    } else {
        engine::Prefs::DeleteKey(PrefsKey(type));
    }
}

int PushNotificationWrapper::ReadScheduledNotificationID(ENotification type) { return engine::Prefs::GetInt(PrefsKey(type), -1); }

}  // namespace LocalNotifications
