#pragma once
// Turns the network's rewarded-video notifications into the calls AdsManager needs (closed,
// rewarded, and a show that failed) and reports the ad analytics events. The callbacks only
// record; AdsManager acts on the next frame.

#include "game/services/ads_wrapper_base.h"

#include "platform/ads/rewarded_video_service.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>


class AdRewardedVideoWrapper final : public AdWrapperBase {
public:
    static constexpr std::string_view kPlacement = "RewardedVideo";

    explicit AdRewardedVideoWrapper(platform::ads::RewardedVideoService& service) : _service(service) {}

    bool IsReady() const override { return _isReady; }
    void SetupAds() override;
    // `videoFailedAction` (may be empty) runs when the network could not show the video it was
    // asked for, so the caller can end the freeze.
    void SetupActions(std::function<void()> videoClosedAction, std::function<void()> videoRewardedAction,
                      std::function<void()> videoFailedAction = {});
    void Show();

private:
    void OnAvailabilityChanged(bool available);
    void OnStarted();
    void OnRewarded(const std::string& placement);
    void OnClosed();
    void OnShowFailed(const std::string& error);

    engine::Ref<platform::ads::RewardedVideoService> _service;
    bool _isReady = false;      // the network's last availability report
    bool _wasRewarded = false;  // set by the reward of the video on screen, cleared by Show
    std::function<void()> _rewardBasedVideoClosed;
    std::function<void()> _rewardBasedVideoRewarded;
    std::function<void()> _rewardBasedVideoFailed;
    std::vector<engine::Subscription> _subscriptions;  // the six notifications, held for the wrapper's life
};
