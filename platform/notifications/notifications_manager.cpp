/*
 * Keeps one scheduler alive on a scene node that survives loads, and runs its delivery check every
 * frame. Init creates the node and records the manager in `_instance`, through which Scheduler
 * finds it.
 */
#include "platform/notifications/notifications_manager.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace platform::notifications {

engine::Ref<NotificationsManager> NotificationsManager::_instance;

NotificationsManager& NotificationsManager::Init(NotificationSchedulerOptions options) {
    // The options of a second call are ignored.
    if (NotificationsManager* running = _instance.Get()) {
        return *running;
    }
    engine::Node& node = engine::Scenes::Active().CreateNode("NotificationsManager");
    engine::KeepAcrossLoads(node);
    auto& manager = node.AddComponent<NotificationsManager>(std::move(options));
    _instance = manager;
    engine::log::Info("[Notifications] {} scheduled notification(s) in {}", manager._scheduler.PendingNotifications().size(),
                      manager._scheduler.File().string());
    return manager;
}

NotificationScheduler* NotificationsManager::Scheduler() {
    NotificationsManager* running = _instance.Get();
    return running ? &running->_scheduler : nullptr;
}

void NotificationsManager::Awake() {
    // Removes a second manager added outside Init. An empty `_instance` passes, so Awake may run
    // before Init has assigned it.
    if (_instance && _instance.Get() != this) {
        engine::Destroy(GetNode());
    }
}

void NotificationsManager::Update() { _scheduler.DeliverDue(); }

}  // namespace platform::notifications
