/*
 * Plays a simulated rewarded ad through three routines: Fill waits for a video, Play runs it, and
 * FailShow reports a request that cannot be met. Init registers the single instance, builds the
 * card and starts the first Fill if the rewarded unit is listed. ShowRewardedVideo picks the
 * routine from _showing, _available and the injected failure. Play uses up the video and counts
 * _secondsLeft down until _closeRequested is set, then starts the next Fill, so the cycle repeats.
 */
#include "platform/ads/rewarded_video_service.h"

#include "platform/ads/video_card.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"

#include <algorithm>
#include <utility>

namespace platform::ads {

engine::Ref<RewardedVideoService> RewardedVideoService::_instance;

bool ParseInjectedFailure(std::string_view text, InjectedFailure& failure) {
    if (text == "none") {
        failure = InjectedFailure::None;
        return true;
    }
    if (text == "show") {
        failure = InjectedFailure::Show;
        return true;
    }
    failure = InjectedFailure::None;
    return false;
}

RewardedVideoService& RewardedVideoService::Init(std::string appKey, std::vector<std::string> adUnits,
                                                 RewardedVideoSettings settings) {
    // The arguments of a later call are dropped: the running service keeps its first key, units
    // and settings.
    if (RewardedVideoService* running = Instance()) {
        return *running;
    }
    engine::Node& node = engine::Scenes::Active().CreateNode("RewardedVideoService");
    engine::KeepAcrossLoads(node);
    // Clamped before the component takes its copy, because Fill and Play use these values without
    // checking them again.
    settings.fillRate = std::clamp(settings.fillRate, 0.0f, 1.0f);
    settings.fillDelaySeconds = std::max(0.0f, settings.fillDelaySeconds);
    settings.videoSeconds = std::max(0.0f, settings.videoSeconds);
    auto& service = node.AddComponent<RewardedVideoService>(settings);
    _instance = service;
    service._appKey = std::move(appKey);
    service._adUnits = std::move(adUnits);
    service._card = VideoCard::Build(node, kCanvasSortOrder).GetNode();
    engine::log::Info("[Ads][Service] Started with {} ad unit(s)", service._adUnits.size());
    if (std::find(service._adUnits.begin(), service._adUnits.end(), kRewardedVideoUnit) != service._adUnits.end()) {
        service.Load();
    }
    return service;
}

RewardedVideoService* RewardedVideoService::Instance() { return _instance.Get(); }

void RewardedVideoService::Awake() {
    // A service other than the registered one removes its whole node, so two never compete for the
    // same static reference.
    if (_instance && _instance.Get() != this) {
        engine::Destroy(GetNode());
    }
}

void RewardedVideoService::OnDestroy() {
    // A duplicate being destroyed must not unregister the service that is still running.
    if (_instance.Get() == this) _instance = {};
}

void RewardedVideoService::SetAdaptersDebug(bool enabled) {
    _adaptersDebug = enabled;
    engine::log::Info("[Ads][Service] Adapter debugging {}", enabled ? "on" : "off");
}

bool RewardedVideoService::ValidateIntegration() const {
    // Both checks run before returning, so one call can log both problems.
    bool ok = true;
    if (_appKey.empty()) {
        engine::log::Warning("[Ads][Service] Integration: no application key");
        ok = false;
    }
    if (std::find(_adUnits.begin(), _adUnits.end(), kRewardedVideoUnit) == _adUnits.end()) {
        engine::log::Warning("[Ads][Service] Integration: the rewarded video unit is not started");
        ok = false;
    }
    engine::log::Info("[Ads][Service] Integration {}", ok ? "valid" : "incomplete");
    return ok;
}

void RewardedVideoService::SetConsent(bool consent) {
    _consent = consent;
    if (_adaptersDebug) engine::log::Info("[Ads][Service] Consent {}", consent);
}

void RewardedVideoService::SetApplicationPaused(bool paused) {
    if (_adaptersDebug) engine::log::Info("[Ads][Service] Application {}", paused ? "paused" : "resumed");
}

void RewardedVideoService::Load() {
    // Stopping the pending wait first keeps a single Fill alive; two would announce the same video
    // twice.
    if (_loading) StopRoutine(_loading);
    _loading = StartRoutine(Fill());
}

engine::Routine RewardedVideoService::Fill() {
    while (true) {
        co_await engine::Wait::RealSeconds(_settings.fillDelaySeconds);
        // Only a partial fill rate draws, so a full one leaves the game's random sequence alone.
        const bool filled =
            _settings.fillRate >= 1.0f || (_settings.fillRate > 0.0f && engine::Random::Value() < _settings.fillRate);
        if (filled) break;
        if (_adaptersDebug) engine::log::Info("[Ads][Service] No fill; trying again");
    }
    _loading = {};
    // Set before the event, so a listener that asks for the video straight away is not refused.
    _available = true;
    OnRewardedVideoAvailabilityChanged.Raise(true);
}

void RewardedVideoService::ShowRewardedVideo(std::string placement) {
    if (_showing) {
        StartRoutine(FailShow("A video is already showing"));
    } else if (!_available) {
        StartRoutine(FailShow("No ads to show"));
    } else if (_settings.failure == InjectedFailure::Show) {
        // The loaded video is not used up here, so _available stays true and the next request
        // fails the same way.
        StartRoutine(FailShow("Show failed (injected)"));
    } else {
        // Set here and not left to Play, so a second request in the same frame already finds a
        // video showing.
        _showing = true;
        StartRoutine(Play(std::move(placement)));
    }
}

engine::Routine RewardedVideoService::FailShow(std::string error) {
    co_await engine::Wait::NextFrame();
    OnRewardedVideoAdShowFailed.Raise(error);
}

engine::Routine RewardedVideoService::Play(std::string placement) {
    _available = false;
    _closeRequested = false;
    _secondsLeft = _settings.videoSeconds;
    OnRewardedVideoAvailabilityChanged.Raise(false);
    auto* card = _card ? _card->GetComponent<VideoCard>() : nullptr;
    engine::Subscription closeClicked;
    if (card) {
        // Filled in before it is activated, so the card does not appear with the last video's
        // countdown.
        card->Present(_settings.videoSeconds, _secondsLeft);
        _card->SetActive(true);
        if (engine::Button* close = card->CloseButton()) {
            closeClicked = close->OnClick.Add([this] { _closeRequested = true; });
        }
    }
    co_await engine::Wait::NextFrame();
    OnRewardedVideoAdOpened.Raise();
    OnRewardedVideoAdStarted.Raise();

    bool rewarded = false;
    // Only a close request ends the loop: once the countdown is over, the card stays up until the
    // player closes it.
    while (!_closeRequested) {
        co_await engine::Wait::NextFrame();
        _secondsLeft = std::max(0.0f, _secondsLeft - engine::Time::UnscaledDeltaTime());
        if (_card) {
            if (auto* c = _card->GetComponent<VideoCard>()) c->Present(_settings.videoSeconds, _secondsLeft);
        }
        // Checked before the loop tests _closeRequested again, so a close in the very frame the
        // countdown ends still earns the reward. The flag limits it to one reward a video.
        if (!rewarded && _secondsLeft <= 0.0f) {
            rewarded = true;
            OnRewardedVideoAdRewarded.Raise(placement);
        }
    }
    // The state is cleared before the event, so listeners see IsShowing() false. A new show
    // request from one of them still fails, since the next load starts only afterwards.
    CloseVideo();
    OnRewardedVideoAdClosed.Raise();
    Load();
}

void RewardedVideoService::CloseVideo() {
    if (_card) _card->SetActive(false);
    _showing = false;
    _closeRequested = false;
}

void RewardedVideoService::SetCardTexts(VideoCardTexts texts) {
    if (auto* card = _card ? _card->GetComponent<VideoCard>() : nullptr) card->SetTexts(std::move(texts));
}

engine::Button* RewardedVideoService::CloseButton() const {
    // Gives nothing between videos, although the hidden card still has its button.
    if (!_card || !_showing) return nullptr;
    const auto* card = _card->GetComponent<VideoCard>();
    return card ? card->CloseButton() : nullptr;
}

}  // namespace platform::ads
