#pragma once
// The device's notification scheduler on this desktop build: the notifications waiting for their
// time, kept in a file in the data folder, and shown through a presenter when they fall due.
//
//   NotificationScheduler scheduler({.file = dataDir / "ScheduledNotifications.json", .presenter = p});
//   if (auto n = scheduler.CreateNotification()) { n->id = 2; n->title = ...; scheduler.Schedule(*n); }
//   scheduler.DeliverDue();   // every frame: shows and forgets what is due
//
// A desktop game cannot show anything while it is closed, so what fell due meanwhile is shown by
// the first DeliverDue after the next start, once: a delivered notification leaves the file before
// it is shown. Every change rewrites the file atomically; a file that cannot be read is logged,
// moved aside to "<file>.corrupt" and the scheduler starts empty. A write that fails is logged and
// the notifications stay in memory (and are written with the next change). Main thread only.

#include "platform/notifications/notification.h"
#include "platform/notifications/notification_presenter.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::notifications {

struct NotificationSchedulerOptions {
    std::filesystem::path file;
    std::shared_ptr<NotificationPresenter> presenter;  // null: a LogPresenter
    std::function<TimePoint()> clock;                   // null: the system clock
    std::size_t maxPending = 64;  // a phone's scheduler holds a few dozen; so does this one
};

class NotificationScheduler {
public:
    explicit NotificationScheduler(NotificationSchedulerOptions options);

    // A blank notification to fill in; none when the scheduler already holds maxPending.
    std::optional<Notification> CreateNotification() const;
    // Holds `notification` until its time, replacing one with the same id.
    void Schedule(Notification notification);
    // Forgets the notification with `id`; false when there was none.
    bool Cancel(int id);

    // Earliest first; every one the file holds is scheduled.
    std::vector<PendingNotification> PendingNotifications() const;
    // The notification the player last clicked, as the presenter reports it.
    std::optional<NotificationIntent> LastNotificationIntent() const;

    // Shows, and forgets, every notification whose time has come; returns how many.
    std::size_t DeliverDue();

    const std::filesystem::path& File() const { return _options.file; }

private:
    void Load();
    void Save() const;
    TimePoint Now() const;

    NotificationSchedulerOptions _options;
    std::vector<Notification> _pending;  // in scheduling order
};

}  // namespace platform::notifications
