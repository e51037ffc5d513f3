/*
 * Finds the node's button in Awake, then on each enable sets it clickable by the ads manager's
 * answer; with no manager it is unclickable.
 */
#include "game/ui/popups/reward_video_button.h"

#include "game/services/ads_manager.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace UI::Popups {

void RewardVideoButton::Awake() { _button = GetComponent<engine::Button>(); }

void RewardVideoButton::OnEnable() {
    if (!_button) return;
    const AdsManager* ads = AdsManager::Instantiate();
    _button->SetInteractable(ads && ads->IsAdLoad(AdsManager::EAdType::RewardedVideo));
}

}  // namespace UI::Popups
