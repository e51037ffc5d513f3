#include "game/ui/popups/reward_video_button.h"

#include "game/services/ads_manager.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"

namespace UI::Popups {

void RewardVideoButton::Awake() { _button = GetComponent<engine::Button>(); }

bool RewardVideoButton::VideoReady() {
    const AdsManager* ads = AdsManager::Instantiate();
    return ads && ads->IsAdReady(AdsManager::EAdType::RewardedVideo);
}

void RewardVideoButton::OnEnable() {
    _ready = VideoReady();
    if (_button) _button->SetInteractable(_ready);
}

void RewardVideoButton::Update() {
    const bool ready = VideoReady();
    if (ready == _ready) return;
    _ready = ready;
    if (_button) _button->SetInteractable(ready);
}

}  // namespace UI::Popups
