#pragma once
// The rewarded-video network this build talks to: a local service that fills a video after a delay
// (at a set fill rate), plays it full screen as an animated card with a countdown and a close
// button, and raises the notifications a hosted network raises. The reward is granted only when
// the countdown has run out; closing earlier skips it.
//
//   auto& ads = platform::ads::RewardedVideoService::Init("app-key", {"rewardedVideo"}, settings);
//   auto sub = ads.OnRewardedVideoAvailabilityChanged.Add([](bool ready) { ... });
//   if (ads.IsRewardedVideoAvailable()) ads.ShowRewardedVideo("RewardedVideo");
//
// Every notification is raised from the service's own frame work (never inside the call that
// caused it), as a hosted network delivers them later from its own thread. The video runs in real
// time, so it plays while the game's time scale is 0. Main thread only.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "platform/ads/video_card.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace platform::ads {

// What the service is told to get wrong, for tests and for trying the game's failure paths.
enum class InjectedFailure {
    None,
    Show,  // every show request ends in "show failed" instead of a video
};

// Reads "none" or "show"; anything else is None (and false).
bool ParseInjectedFailure(std::string_view text, InjectedFailure& failure);

struct RewardedVideoSettings {
    float fillDelaySeconds = 1.0f;  // real time from a load request to a filled (or unfilled) answer
    float fillRate = 1.0f;          // chance that a load request fills, 0..1; an unfilled one is retried
    float videoSeconds = 5.0f;      // how long the video must be watched for the reward
    InjectedFailure failure = InjectedFailure::None;
};

class RewardedVideoService final : public engine::Component {
public:
    static constexpr std::string_view kRewardedVideoUnit = "rewardedVideo";
    // Drawn above the game's popups.
    static constexpr int kCanvasSortOrder = 1000;

    explicit RewardedVideoService(RewardedVideoSettings settings) : _settings(settings) {}

    // Starts the service once per process on a node kept across loads, and starts loading a video
    // when the rewarded unit is among `adUnits`. A second call returns the running service.
    static RewardedVideoService& Init(std::string appKey, std::vector<std::string> adUnits, RewardedVideoSettings settings);
    // The running service; nullptr before Init.
    static RewardedVideoService* Instance();

    void SetAdaptersDebug(bool enabled);
    // Logs what the integration is missing (key, rewarded unit); returns true when nothing is.
    bool ValidateIntegration() const;
    void SetConsent(bool consent);
    bool Consent() const { return _consent; }
    // The application went to the background (true) or came back (false).
    void SetApplicationPaused(bool paused);

    bool IsRewardedVideoAvailable() const { return _available; }
    // Plays the loaded video; without one (or with an injected failure) raises show failed instead.
    void ShowRewardedVideo(std::string placement);

    // The notifications, named as a hosted network names them.
    engine::Event<> OnRewardedVideoAdOpened;
    engine::Event<> OnRewardedVideoAdStarted;
    engine::Event<> OnRewardedVideoAdClosed;
    engine::Event<const std::string&> OnRewardedVideoAdRewarded;    // the placement
    engine::Event<const std::string&> OnRewardedVideoAdShowFailed;  // the error's description
    engine::Event<bool> OnRewardedVideoAvailabilityChanged;

    // The video on screen, for bots and tests.
    bool IsShowing() const { return _showing; }
    float SecondsLeft() const { return _secondsLeft; }
    engine::Button* CloseButton() const;
    const RewardedVideoSettings& Settings() const { return _settings; }
    // The card's words in the player's language, for the next video and the one on screen.
    void SetCardTexts(VideoCardTexts texts);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class VideoCard;

    void Load();
    engine::Routine Fill();
    engine::Routine Play(std::string placement);
    engine::Routine FailShow(std::string error);
    void CloseVideo();

    static engine::Ref<RewardedVideoService> _instance;

    RewardedVideoSettings _settings;
    std::string _appKey;
    std::vector<std::string> _adUnits;
    bool _adaptersDebug = false;
    bool _consent = false;
    bool _available = false;       // set when a load fills, cleared when the video starts
    bool _showing = false;         // from a show request that plays until its close
    bool _closeRequested = false;  // set by the close button, read by Play
    float _secondsLeft = 0.0f;     // of the video on screen; 0 once the reward is earned
    engine::Ref<engine::Node> _card;
    engine::RoutineId _loading;
};

}  // namespace platform::ads
