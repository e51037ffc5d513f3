/*
 * Opens the address stored under a setting key when the button on the same node is clicked. The
 * setting is read anew at each click, so a changed address takes effect without attaching the
 * handler again.
 */
#include "game/ui/link_button.h"

#include "platform/device/open_url.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"

namespace UI {

bool OpenUrlFromSetting(std::string_view settingKey) {
    const std::string url = engine::Settings::GetString(settingKey);
    if (url.empty()) {
        engine::log::Warning("[OpenURL] No address in the setting {}", settingKey);
        return false;
    }
    return platform::device::OpenUrl(url);
}

void OpenURL::Awake() {
    // A node without a button simply gets no click handler.
    if (auto* button = GetNode().GetComponent<engine::Button>()) {
        _click = button->OnClick.Add([this] { RedirectToURL(); });
    }
}

std::string OpenURL::Url() const { return engine::Settings::GetString(_settingKey); }

bool OpenURL::RedirectToURL() { return OpenUrlFromSetting(_settingKey); }

}  // namespace UI
