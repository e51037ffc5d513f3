/*
 * Registers popup builders under the resource paths made from their keys, partly here and partly
 * through RegisterEndOfGamePopupTemplates. It has to run before the first of these popups is
 * instantiated by path.
 */
#include "game/ui/popups/popup_templates.h"

#include "game/shared/resources_loader.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/end_of_game_templates.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/quit_popup.h"
#include "game/ui/popups/rate_us_popup.h"
#include "game/ui/popups/settings_popup.h"
#include "game/ui/popups/splash_popup.h"

#include "engine/storage/resources.h"

namespace UI::Popups {

void RegisterPopupTemplates() {
    // What is stored is the builder function, so no popup is built at this point. A new popup
    // class needs its own entry, here or in the end-of-game list, for its BuildTemplate to be
    // found by path.
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(OkayPopup::PopupKey), OkayPopup::BuildTemplate);
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(SplashPopup::PopupKey), SplashPopup::BuildTemplate);
    RegisterEndOfGamePopupTemplates();
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(SettingsPopup::PopupKey), SettingsPopup::BuildTemplate);
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(RateUsPopup::PopupKey), RateUsPopup::BuildTemplate);
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(AdExperiencePopup::PopupKey),
                                        AdExperiencePopup::BuildTemplate);
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(QuitPopup::PopupKey), QuitPopup::BuildTemplate);
}

}  // namespace UI::Popups
