/*
 * Picks the start language: a code from the settings, or else from the device, is mapped to a
 * supported language and handed to LocalizationManager.
 */
#include "game/localisation/locale_service.h"

#include "engine/core/log.h"
#include "engine/storage/settings.h"
#include "game/localisation/localization_manager.h"
#include "platform/device/locale.h"

namespace Localisation {

std::string LocaleService::getLocaleLanguage() {
    std::string forced = engine::Settings::GetString("language");
    // An empty setting counts as unset. The override applies to the language only; the region
    // still comes from the device.
    if (!forced.empty()) return forced;
    return platform::device::ReadLocale().language;
}

std::string LocaleService::getLocaleRegion() { return platform::device::ReadLocale().region; }

ELanguage LocaleService::LanguageForCode(std::string_view code) {
    // There is no prefix or case matching, so "es-MX" and "ES" both give English.
    return code == "es" ? ELanguage::Spanish : ELanguage::English;
}

void LocaleService::SetStartLanguage() {
    const std::string code = getLocaleLanguage();
    engine::log::Info("[LocaleService] Got language code {}", code);
    LocalizationManager::SetLanguage(LanguageForCode(code));
}

}  // namespace Localisation
