#pragma once
// The process's notification scheduler as a scene object kept across loads: it owns the
// NotificationScheduler and checks for due notifications every frame, in real time, so they come
// while a mini-game is frozen too.
//
//   platform::notifications::NotificationsManager::Init({.file = ..., .presenter = ...});
//   if (auto* scheduler = platform::notifications::NotificationsManager::Scheduler()) ...
//
// Init makes the manager once per App; a second call returns the running one. Main thread only.

#include "platform/notifications/notification_scheduler.h"

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace platform::notifications {

class NotificationsManager final : public engine::Component {
public:
    explicit NotificationsManager(NotificationSchedulerOptions options) : _scheduler(std::move(options)) {}

    static NotificationsManager& Init(NotificationSchedulerOptions options);
    // The running manager's scheduler; nullptr before Init (and after its App is gone).
    static NotificationScheduler* Scheduler();

    NotificationScheduler& Get() { return _scheduler; }

    void Awake() override;
    void Update() override;

private:
    static engine::Ref<NotificationsManager> _instance;
    NotificationScheduler _scheduler;
};

}  // namespace platform::notifications
