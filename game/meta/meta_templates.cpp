/*
 * Pairs the template paths of the eggs and characters front end with the functions that build
 * them; the popup's path is derived from its PopupKey, so a changed key carries over to the
 * registration.
 */
#include "game/meta/meta_templates.h"

#include "game/meta/character_select_screen.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_panel.h"
#include "game/meta/speed_up_popup.h"
#include "game/shared/resources_loader.h"

#include "engine/storage/resources.h"

void RegisterMetaTemplates() {
    RegisterEggPanelTemplates();
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(SpeedUpPopup::PopupKey), SpeedUpPopup::BuildTemplate);
    engine::Resources::RegisterTemplate(kCharacterSelectScreenPath, CharacterSelectScreenController::BuildTemplate);
    engine::Resources::RegisterTemplate(kCharacterUnlockScreenPath, CharacterUnlockScreen::BuildTemplate);
}
