/*
 * Chooses where notifications are shown and finds their icons. MakeDefaultPresenter asks
 * SessionBusAvailable and falls back to the log, while IconFile serves the desktop presenter by
 * turning an icon name into a file on disk.
 */
#include "platform/notifications/notification_presenter.h"

#include "platform/notifications/desktop_presenter.h"

#include "engine/core/log.h"
#include "engine/storage/paths.h"

#include <cstdlib>
#include <string>

namespace platform::notifications {

void LogPresenter::Present(const Notification& notification) {
    engine::log::Info("[Notifications] {}: {}", notification.title, notification.body);
}

bool SessionBusAvailable() {
    // A variable that is set but empty counts as unset and falls through to the socket check.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // With the error code a failed lookup gives false instead of throwing. This finds the socket
    // file but does not try to connect.
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

std::shared_ptr<NotificationPresenter> MakeDefaultPresenter(std::string_view appName, bool headless) {
    // A headless run is a test or a bot: its notifications belong in its log, not on the desktop.
    if (headless || !SessionBusAvailable()) {
        engine::log::Info("[Notifications] {}: notifications go to the log", headless ? "Headless" : "No session bus");
        return std::make_shared<LogPresenter>();
    }
    return std::make_shared<DesktopPresenter>(std::string(appName));
}

std::optional<std::filesystem::path> IconFile(std::string_view iconName) {
    std::string size;
    if (iconName == "icon_0") {
        size = "48x48";
    } else if (iconName == "icon_1") {
        size = "256x256";
    } else {
        return std::nullopt;
    }
    // Installed: <prefix>/share/pockettrio beside <prefix>/share/icons; a source tree: assets/
    // beside packaging/.
    const std::filesystem::path assets = engine::Paths::AssetsDir();
    // The installed icon wins over the source tree's. For "icon_0" the first candidate is
    // <assets>/../icons/hicolor/48x48/apps/pockettrio.png.
    for (const std::filesystem::path& file : {assets / ".." / "icons" / "hicolor" / size / "apps" / "pockettrio.png",
                                              assets / ".." / "packaging" / "icons" / size / "pockettrio.png"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            // Folds the ".." away: /usr/share/pockettrio/../icons becomes /usr/share/icons.
            return file.lexically_normal();
        }
    }
    return std::nullopt;
}

}  // namespace platform::notifications
