#include "game/ui/end_of_game_flow.h"

#include "game/audio/audio_library.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_manager.h"
#include "game/ui/popups/countdown_popup.h"
#include "game/ui/popups/loading_popup.h"
#include "game/ui/popups/pause_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

#include <algorithm>
#include <limits>
#include <string>

namespace UI::Popups {

namespace {
constexpr std::string_view kMainScene = "MainScene";
constexpr int kMainSceneBuildIndex = 1;

// Labels and analytics take an int; a score past it shows as the largest one.
int ShownScore(std::int64_t score) { return static_cast<int>(std::min<std::int64_t>(score, std::numeric_limits<int>::max())); }
}  // namespace

EndOfGameFlow::EndOfGameFlow() : _alive(std::make_shared<int>(0)) {}
// The popups live above the scenes: a game that goes (its scene unloaded) takes its own with it,
// all but a rewards popup that has paid, which the loading overlay closes.
EndOfGameFlow::~EndOfGameFlow() {
    if (_retry) _retry->Close();
    if (_countdown) _countdown->Close();
    if (_pause) _pause->Close();
    if (_rewards.popup && !_paid) _rewards.popup->Close();
}

void EndOfGameFlow::Initialise(EMiniGame eGameName, const Games::IScoreCounter& score, const Games::IZoneCounter& zoneCounter) {
    _eGameName = eGameName;
    _score = &score;
    _zoneCounter = &zoneCounter;
}

std::int64_t EndOfGameFlow::Score() const { return _score ? _score->ScoreCount() : 0; }

int EndOfGameFlow::MultiplierFor(int r) {
    if (r < 60) return 2;
    if (r < 90) return 3;
    return 5;
}

int EndOfGameFlow::CalculateMultiplier() { return MultiplierFor(engine::Random::RangeInt(0, 100)); }

std::int32_t EndOfGameFlow::Multiplied(std::int32_t coins, int multiplier) {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{coins} * multiplier, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t EndOfGameFlow::BaseCoins(std::int64_t score) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(score, 10, std::numeric_limits<std::int32_t>::max()));
}

void EndOfGameFlow::ShowRestartPopup() {
    Audio::AudioLibrary::PlayVoice({Audio::EVoiceClipName::Continue1, Audio::EVoiceClipName::Continue2});
    RetryPopup& popup = PopupsController::Instance().Show<RetryPopup>();
    _retry = popup;
    _retryYes = popup.OnYesButtonPressedEvent.Add([this] { OnReviveRequested(); });
    _retryNo = popup.OnNoButtonPressedEvent.Add([this] { ShowRewardsPopup(); });
}

void EndOfGameFlow::OnReviveRequested() {
    AdsManager::PlayRewardVideoOrFail([this, alive = std::weak_ptr<int>(_alive)](AdsManager::EShowResult result) {
        if (alive.expired()) return;  // the game ended while the video played
        if (result == AdsManager::EShowResult::Finished) {
            ShowCountdown();
        } else {
            ShowRewardsPopup();
        }
    });
}

void EndOfGameFlow::ShowCountdown() {
    CountdownPopup& popup = PopupsController::Instance().Show<CountdownPopup>();
    _countdown = popup;
    _countdownFinished = popup.OnCountdownFinishedEvent.Add([this] { OnReviveEvent.Raise(); });
}

void EndOfGameFlow::ShowRewardsPopup() {
    if (_rewardsShown) return;  // two deaths in one frame still end one game
    _rewardsShown = true;
    const std::int64_t score = Score();
    AnalyticsManager::MiniGameComplete(std::string(ToString(_eGameName)), ShownScore(score),
                                       _zoneCounter ? _zoneCounter->ZoneCount() : 0);
    // The new best is stored when the game's scene ends, so this is the best before this game.
    if (score > PlayerSavesResource::PlayerData::GetHighScore(_eGameName, 0)) {
        Audio::AudioLibrary::PlayVoice({Audio::EVoiceClipName::BeatHighScore1, Audio::EVoiceClipName::BeatHighScore2});
    } else {
        Audio::AudioLibrary::PlayVoice({Audio::EVoiceClipName::GoodGame1, Audio::EVoiceClipName::GoodGame2});
    }
    _rewards = RewardsRecord{.coins = BaseCoins(score), .multiplier = CalculateMultiplier()};
    RewardsPopup& popup = PopupsController::Instance().Show<RewardsPopup>();
    _rewards.popup = popup;
    popup.Init(ShownScore(score), _rewards.coins, _rewards.multiplier);
    _rewardsVideo = popup.OnVideoButtonPressedEvent.Add([this] { Payout(Multiplied(_rewards.coins, _rewards.multiplier)); });
    _rewardsCollect = popup.OnCollectButtonPressedEvent.Add([this] { Payout(_rewards.coins); });
}

// Pays into the wallet and goes back to the menu behind the loading overlay. Nothing here refers
// to the helper after it returns: the game's scene, and the helper with it, goes with the load.
void EndOfGameFlow::Payout(std::int32_t amount) {
    if (_paid) return;  // the one pay-once guard: whatever the popup raises after, nothing more is paid
    _paid = true;
    _rewards.paid = amount;
    PlayerSavesResource::UserDataManager::AddCoin(amount);
    engine::log::Info("[Rewards] {} paid {} coins", ToString(_eGameName), amount);

    LoadingPopup& loading = PopupsController::Instance().Show<LoadingPopup>();
    loading.HideWhenLoaded(std::string(kMainScene), kMainSceneBuildIndex);
    loading.Show([popup = _rewards.popup] {
        if (popup) popup->Close();
        engine::Scenes::Load(kMainScene);
    });
}

void EndOfGameFlow::ShowPausePopup() {
    if (_pause) return;
    PausePopup& popup = PopupsController::Instance().Show<PausePopup>();
    _pause = popup;
    popup.SetScore(ShownScore(Score()));
    _pausePaused = popup.OnPausedEvent.Add([this] {
        if (_pause) _pause->SetScore(ShownScore(Score()));
    });
    _pauseExit = popup.OnExitToMenuButtonPressedEvent.Add([] { engine::Scenes::Load(kMainScene); });
    _pauseReplay = popup.OnReplayButtonPressedEvent.Add([] { engine::Scenes::Load(engine::Scenes::Active().BuildIndex()); });
}

}  // namespace UI::Popups
