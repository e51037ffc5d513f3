/*
 * Passes the rewarded-video service's notifications on to three callbacks and to analytics.
 * SetupAds subscribes the handlers, SetupActions supplies the callbacks, and Show starts a video
 * under one fixed placement. Control then returns through the handlers, which share _wasRewarded:
 * the reward sets it and the close reads it.
 */
#include "game/services/ads_rewarded_video_wrapper.h"

#include "game/services/analytics_manager.h"

#include "engine/core/log.h"

#include <utility>


namespace {
const std::string& Placement() {
    static const std::string placement(AdRewardedVideoWrapper::kPlacement);
    return placement;
}
}  // namespace

void AdRewardedVideoWrapper::SetupAds() {
    if (!_service) return;
    platform::ads::RewardedVideoService& s = *_service;
    // Drops the handles of an earlier call, so that a repeated setup does not pile them up.
    _subscriptions.clear();
    _subscriptions.push_back(s.OnRewardedVideoAdOpened.Add([] {}));
    _subscriptions.push_back(s.OnRewardedVideoAdStarted.Add([this] { OnStarted(); }));
    _subscriptions.push_back(s.OnRewardedVideoAdClosed.Add([this] { OnClosed(); }));
    _subscriptions.push_back(s.OnRewardedVideoAdRewarded.Add([this](const std::string& p) { OnRewarded(p); }));
    _subscriptions.push_back(s.OnRewardedVideoAdShowFailed.Add([this](const std::string& e) { OnShowFailed(e); }));
    _subscriptions.push_back(s.OnRewardedVideoAvailabilityChanged.Add([this](bool a) { OnAvailabilityChanged(a); }));
}

// An empty action is allowed: the handlers test for one before calling it.
void AdRewardedVideoWrapper::SetupActions(std::function<void()> videoClosedAction, std::function<void()> videoRewardedAction,
                                          std::function<void()> videoFailedAction) {
    _rewardBasedVideoClosed = std::move(videoClosedAction);
    _rewardBasedVideoRewarded = std::move(videoRewardedAction);
    _rewardBasedVideoFailed = std::move(videoFailedAction);
}

void AdRewardedVideoWrapper::Show() {
    if (_service) _service->ShowRewardedVideo(Placement());
    // Forgets the last video's reward, which would otherwise make a skipped video count as
    // completed.
    _wasRewarded = false;
}

void AdRewardedVideoWrapper::OnAvailabilityChanged(bool available) { _isReady = available; }

void AdRewardedVideoWrapper::OnStarted() { AnalyticsManager::AdStart(true, Placement()); }

void AdRewardedVideoWrapper::OnRewarded(const std::string& /*placement*/) {
    if (_rewardBasedVideoRewarded) _rewardBasedVideoRewarded();
    _wasRewarded = true;
}

void AdRewardedVideoWrapper::OnClosed() {
    if (_rewardBasedVideoClosed) _rewardBasedVideoClosed();
    // A reward followed by the close reports AdComplete; a close with no reward before it reports
    // AdSkip.
    if (_wasRewarded) {
        AnalyticsManager::AdComplete(true, Placement());
    } else {
        AnalyticsManager::AdSkip(true, Placement());
    }
}

void AdRewardedVideoWrapper::OnShowFailed(const std::string& error) {
    engine::log::Info("HandleRewardBasedVideoFailedToLoad event received with message: {}", error);
    if (_rewardBasedVideoFailed) _rewardBasedVideoFailed();
}
