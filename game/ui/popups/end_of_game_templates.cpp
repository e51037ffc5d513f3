/*
 * Ties the popup classes listed below to their template builders, so that a popup can later be
 * instantiated from its resource path.
 */
#include "game/ui/popups/end_of_game_templates.h"

#include "game/shared/resources_loader.h"
#include "game/ui/popups/countdown_popup.h"
#include "game/ui/popups/loading_popup.h"
#include "game/ui/popups/pause_popup.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"
#include "game/ui/popups/x2_popup.h"

#include "engine/storage/resources.h"

namespace UI::Popups {

namespace {
// T must offer a static PopupKey and a static BuildTemplate; a class lacking either fails to
// compile here.
template <typename T>
void Register() {
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(T::PopupKey), T::BuildTemplate);
}
}  // namespace

void RegisterEndOfGamePopupTemplates() {
    Register<RetryPopup>();
    Register<CountdownPopup>();
    Register<RewardsPopup>();
    Register<PausePopup>();
    Register<X2Popup>();
    Register<LoadingPopup>();
}

}  // namespace UI::Popups
