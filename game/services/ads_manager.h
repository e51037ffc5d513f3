#pragma once
// The one entry point to rewarded video. Made in the start-up scene and kept across loads, one per
// process: it starts the network once, tells whether a video is ready, shows one with the game
// frozen (time scale 0, sound off) and hands the caller one result on the first frame after the
// video closed, with time and sound already back.
//
//   AdsManager::PlayRewardVideoOrFail([popup = engine::Ref<RewardsPopup>(this)](AdsManager::EShowResult r) {
//       if (!popup) return;  // the popup went while the video played
//       ...
//   });
//
// The network's notifications only set flags; Update acts on them, so nothing the caller does runs
// inside the network's call.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {
class Scene;
}

class AdRewardedVideoWrapper;

class AdsManager final : public engine::Component {
public:
    enum class EShowResult : std::uint8_t { Failed = 0, Skipped = 1, Finished = 2 };
    enum class EAdType : std::uint8_t { RewardedVideo = 0 };
    using ShowResultAction = std::function<void(EShowResult)>;
    // Tells the player there is no network and calls `dismissed` once they have seen it. Set by
    // whoever builds the UI: this service knows no screens.
    using NoNetworkPrompt = std::function<void(std::function<void()> dismissed)>;

    // The resource name of the mediation settings asset.
    static constexpr std::string_view kSettingsAsset = "Ads/AdMediationSettings";

    AdsManager();
    ~AdsManager() override;

    // The live manager; nullptr when no scene made one.
    static AdsManager* Instantiate();
    // A manager on its own node in `scene` (it moves to the kept scene as it wakes).
    static AdsManager& Create(engine::Scene& scene);
    // The live manager's PlayRewardVideo; without one, `onComplete(Failed)` at once.
    static void PlayRewardVideoOrFail(ShowResultAction onComplete);

    // No network: the no-network prompt, and Failed once it is dismissed (at once without a
    // prompt). No video ready: Failed at once.
    // Otherwise one result on the frame after the video closes: Finished when it was rewarded,
    // Skipped when not, Failed when the network could not show it after all.
    void PlayRewardVideo(ShowResultAction onComplete);
    bool IsAdReady(EAdType type) const;
    void AllowProvideContent(bool allow);
    void SetNoNetworkPrompt(NoNetworkPrompt prompt) { _noNetworkPrompt = std::move(prompt); }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartService();
    void Freeze();
    void OnVideoClosed();
    void OnVideoRewarded();
    void OnVideoFailed();

    std::unique_ptr<AdRewardedVideoWrapper> _rewarded;  // made by StartService; none when the service did not start
    ShowResultAction _showResultAction;                 // the pending video's caller, taken when its result is delivered
    NoNetworkPrompt _noNetworkPrompt;                   // set by the scene that builds the UI
    EShowResult _showResult = EShowResult::Failed;      // set to Skipped by a show, to Finished by the reward
    float _timeScale = 0.0f;                            // remembered by Freeze
    bool _wasSoundEnabled = false;                      // remembered by Freeze
    bool _videoPending = false;                         // from a show until its close or failure
    bool _returnNormalTime = false;                     // set by a close, cleared by Update
    bool _processResult = false;                        // set by a close, cleared by Update
};
