#include "game/services/ads_manager.h"

#include "game/audio/sfx_manager.h"
#include "game/audio/sound_manager.h"
#include "game/localisation/localization_manager.h"
#include "game/services/ads_rewarded_video_wrapper.h"
#include "game/startup/connection_worker.h"

#include "platform/ads/rewarded_video_service.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/storage/resources.h"
#include "engine/storage/settings.h"

#include <cmath>
#include <utility>

namespace {

// The App's live manager.
struct LiveAdsManager {
    engine::Ref<AdsManager> ref;
};

// The asset's values, then the deployment's: "adAppKey", and for trying the game against a poorer
// network "adFillDelayMs", "adFillRatePercent", "adVideoMs" and "adFailure" (none, show).
platform::ads::RewardedVideoSettings VideoSettings(const nlohmann::ordered_json& asset) {
    platform::ads::RewardedVideoSettings s;
    s.fillDelaySeconds = asset.value("fillDelaySeconds", s.fillDelaySeconds);
    s.fillRate = asset.value("fillRate", s.fillRate);
    s.videoSeconds = asset.value("videoSeconds", s.videoSeconds);
    // Each layer is the default for the next: built-in value, asset, deployment. The deployment's
    // settings are whole numbers, so seconds pass through milliseconds and the rate through
    // percent even when nothing is overridden: 1.2344 s becomes 1234 and then 1.234 s. Rounding
    // keeps a float just under a whole number from losing one.
    s.fillDelaySeconds =
        static_cast<float>(engine::Settings::GetInt("adFillDelayMs", static_cast<int>(std::lround(s.fillDelaySeconds * 1000)))) /
        1000.0f;
    s.fillRate =
        static_cast<float>(engine::Settings::GetInt("adFillRatePercent", static_cast<int>(std::lround(s.fillRate * 100)))) /
        100.0f;
    s.videoSeconds =
        static_cast<float>(engine::Settings::GetInt("adVideoMs", static_cast<int>(std::lround(s.videoSeconds * 1000)))) / 1000.0f;
    const std::string failure = engine::Settings::GetString("adFailure", asset.value("failure", std::string("none")));
    if (!platform::ads::ParseInjectedFailure(failure, s.failure)) {
        engine::log::Warning("[Ads] Unknown adFailure '{}'; using none", failure);
    }
    return s;
}

// The card speaks the player's current language: asked again for every video, since the player
// may have switched language since the last one.
platform::ads::VideoCardTexts CardTexts() {
    using Localisation::LocalizationManager;
    return {.rewardIn = LocalizationManager::GetPhrase(EPhrase::VideoRewardIn),
            .rewardEarned = LocalizationManager::GetPhrase(EPhrase::VideoRewardEarned),
            .thanks = LocalizationManager::GetPhrase(EPhrase::VideoThanks),
            .tagline = LocalizationManager::GetPhrase(EPhrase::VideoTagline),
            .subline = LocalizationManager::GetPhrase(EPhrase::VideoSubline)};
}

}  // namespace

// Defined here because the unique_ptr needs the complete AdRewardedVideoWrapper to destroy it, and
// the header only declares that class.
AdsManager::AdsManager() = default;
AdsManager::~AdsManager() = default;

AdsManager& AdsManager::Create(engine::Scene& scene) { return scene.CreateNode("AdsManager").AddComponent<AdsManager>(); }

void AdsManager::PlayRewardVideoOrFail(ShowResultAction onComplete) {
    if (AdsManager* ads = Instantiate()) {
        ads->PlayRewardVideo(std::move(onComplete));
    } else {
        engine::log::Warning("[Ads] No ads manager in this run");
        if (onComplete) onComplete(EShowResult::Failed);
    }
}

AdsManager* AdsManager::Instantiate() {
    const engine::App* app = engine::App::TryCurrent();
    const LiveAdsManager* live = app ? app->FindLocal<LiveAdsManager>() : nullptr;
    return live ? live->ref.Get() : nullptr;
}

void AdsManager::Awake() {
    if (!engine::ClaimSingleInstance(*this, engine::App::Current().Local<LiveAdsManager>().ref)) return;
    StartService();
}

// Each early return leaves _rewarded null, which makes IsAdLoad false and PlayRewardVideo answer
// Failed.
void AdsManager::StartService() {
    const engine::JsonAsset asset = engine::Resources::LoadJson(kSettingsAsset);
    if (!asset.Found() || !asset.value.is_object()) {
        engine::log::Error("[Ads] Mediation settings '{}' missing{}; rewarded video is off", kSettingsAsset,
                           asset.Failed() ? " (" + asset.error + ")" : std::string());
        return;
    }
    const std::string appKey = engine::Settings::GetString("adAppKey", asset.value.value("androidAppKey", std::string()));
    if (appKey.empty()) {
        engine::log::Warning("[Ads] No application key; rewarded video is off");
        return;
    }
    auto& service = platform::ads::RewardedVideoService::Init(
        appKey, {std::string(platform::ads::RewardedVideoService::kRewardedVideoUnit)}, VideoSettings(asset.value));
    if (asset.value.value("adaptersDebug", false)) service.SetAdaptersDebug(true);
    if (asset.value.value("validateIntegration", false)) service.ValidateIntegration();

    _rewarded = std::make_unique<AdRewardedVideoWrapper>(service);
    _rewarded->SetupAds();
    // The actions hold a bare this, so they must not run once the manager is gone.
    _rewarded->SetupActions([this] { OnVideoClosed(); }, [this] { OnVideoRewarded(); }, [this] { OnVideoFailed(); });
}

void AdsManager::PlayRewardVideo(ShowResultAction onComplete) {
    const ConnectionWorker* connection = ConnectionWorker::Instance();
    if (!connection || !connection->IsInternetReachable()) {
        auto failed = [onComplete = std::move(onComplete)] {
            if (onComplete) onComplete(EShowResult::Failed);
        };
        if (_noNetworkPrompt) {
            _noNetworkPrompt(std::move(failed));
        } else {
            failed();
        }
        return;
    }
    _showResultAction = {};
    if (_rewarded && _rewarded->IsReady()) {
        _showResult = EShowResult::Skipped;
        _showResultAction = std::move(onComplete);
        _videoPending = true;
        Freeze();
        if (auto* service = platform::ads::RewardedVideoService::Instance()) service->SetCardTexts(CardTexts());
        _rewarded->Show();
        return;
    }
    engine::log::Info("[Ads] RewardVideo ad isn't load");
    if (onComplete) onComplete(EShowResult::Failed);
}

bool AdsManager::IsAdReady(EAdType type) const { return type == EAdType::RewardedVideo && _rewarded && _rewarded->IsReady(); }

void AdsManager::AllowProvideContent(bool allow) {
    if (auto* service = platform::ads::RewardedVideoService::Instance()) service->SetConsent(allow);
}

void AdsManager::OnApplicationPause(bool paused) {
    if (auto* service = platform::ads::RewardedVideoService::Instance()) service->SetApplicationPaused(paused);
}

// A time scale already near 0 (a second freeze, or the game's own pause) keeps what was remembered
// before, so the restore goes back to the game's running speed.
void AdsManager::Freeze() {
    if (engine::Time::TimeScale() >= 0.01f) {
        _timeScale = engine::Time::TimeScale();
        const Audio::SFXManager* sfx = Audio::SoundManager::Sfx();
        // Read before the sound is switched off below, or it would record the muted state. Without
        // an effects manager the sound counts as off.
        _wasSoundEnabled = sfx && sfx->Volume() > 0.0f;
    }
    engine::Time::SetTimeScale(0.0f);
    // Cancels a restore still waiting from an earlier close; otherwise the next Update would set
    // the game running under the new video.
    _returnNormalTime = false;
    Audio::SoundManager::EnableSound(false);
}

// Leaves _showResult alone: it is still Skipped from the show, or Finished if the reward came
// first.
void AdsManager::OnVideoClosed() {
    if (!_videoPending) return;  // a close the network sent twice, or for a video that already failed
    _videoPending = false;
    _returnNormalTime = true;
    _processResult = true;
}

// Only a Skipped result can become Finished, so a reward after a failure changes nothing, and
// neither does one after Update has delivered the result.
void AdsManager::OnVideoRewarded() {
    // A reward that comes after the close but before the next frame still counts.
    if ((_videoPending || _processResult) && _showResult == EShowResult::Skipped) _showResult = EShowResult::Finished;
}

// The network gave up after the game was frozen: end the freeze as a close would, with Failed.
void AdsManager::OnVideoFailed() {
    // Whichever of close and failure comes first decides, since it clears the flag that the other
    // one needs.
    if (!_videoPending) return;
    _videoPending = false;
    _showResult = EShowResult::Failed;
    _returnNormalTime = true;
    _processResult = true;
}

// Time and sound come back before the callback, so that a video started from it makes Freeze
// remember the running speed and not 0.
void AdsManager::Update() {
    if (_returnNormalTime) {
        _returnNormalTime = false;
        engine::Time::SetTimeScale(_timeScale);
        Audio::SoundManager::EnableSound(_wasSoundEnabled);
    }
    if (_processResult) {
        // Cleared before the callback: a video started there may fail at once and set the flag
        // again, and that result must survive until the next frame.
        _processResult = false;
        // Taken before the call: the callback may ask for another video, and a result is delivered once.
        if (ShowResultAction action = std::exchange(_showResultAction, {})) action(_showResult);
    }
}
