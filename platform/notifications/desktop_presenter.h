#pragma once
// Notifications on the desktop, through the freedesktop notification service (libnotify over the
// session bus).
//
// libnotify talks to the bus synchronously, so every call runs on one worker thread of its own,
// which also runs a GLib main loop: that loop receives the service's answers, among them the
// "default" action a click on a notification raises. A click records the notification's id as
// the last activated one. When the service cannot be reached a notification is written to the log
// instead (by the worker), so it is never lost silently. Nothing here waits for the bus on the
// main thread but the two questions below.

#include "platform/notifications/notification_presenter.h"

#include <memory>
#include <string>

namespace platform::notifications {

class DesktopPresenter final : public NotificationPresenter {
public:
    // Starts the worker, which first asks the service what it supports.
    explicit DesktopPresenter(std::string appName);
    ~DesktopPresenter() override;
    DesktopPresenter(const DesktopPresenter&) = delete;
    DesktopPresenter& operator=(const DesktopPresenter&) = delete;

    void Present(const Notification& notification) override;
    std::optional<int> LastActivatedId() const override;

    // Whether the service answered and offers click actions; wait for the worker's first question.
    bool ServiceAnswered() const;
    bool SupportsActions() const;

    struct Worker;

private:
    std::unique_ptr<Worker> _worker;
};

}  // namespace platform::notifications
