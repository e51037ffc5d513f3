#pragma once
// Where a notification goes when its time comes: the desktop's notification service, or the log
// when there is none. The scheduler decides when; a presenter only shows.
//
//   auto presenter = platform::notifications::MakeDefaultPresenter("Pocket Trio", headless);
//   presenter->Present(notification);   // returns at once; the desktop call runs on a worker
//
// Present is called on the main thread and never blocks it.

#include "platform/notifications/notification.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::notifications {

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual void Present(const Notification& notification) = 0;
    // The id of the notification the player last clicked since the presenter started, if the
    // service reports clicks at all.
    virtual std::optional<int> LastActivatedId() const { return std::nullopt; }
};

// One info line per notification: "[Notifications] {title}: {body}".
class LogPresenter final : public NotificationPresenter {
public:
    void Present(const Notification& notification) override;
};

// The desktop presenter when a session bus is there (and not `headless`), else a LogPresenter.
std::shared_ptr<NotificationPresenter> MakeDefaultPresenter(std::string_view appName, bool headless);

// Whether a session bus can be reached without starting one: DBUS_SESSION_BUS_ADDRESS, or the
// per-user socket $XDG_RUNTIME_DIR/bus.
bool SessionBusAvailable();

// The installed picture of an icon name: "icon_0" the small one (48 px), "icon_1" the large one
// (256 px), looked up beside the game's assets among the installed hicolor icons, then in the
// source tree's packaging folder. Nothing for another name or a missing file. Main thread.
std::optional<std::filesystem::path> IconFile(std::string_view iconName);

}  // namespace platform::notifications
