#pragma once
// The end of every mini-game, run by its game controller:
//
//   _endOfGameFlow.Initialise(UserDataManager::UserSelectedGame(), _scoreController, _zoneController);
//   _onRevive = _endOfGameFlow.OnReviveEvent.Add([this] { Revive(); });
//   ...at the first death:        _endOfGameFlow.ShowRestartPopup();
//   ...at a death after a revive: _endOfGameFlow.ShowRewardsPopup();
//   ...from the pause button:     _endOfGameFlow.ShowPausePopup();
//
// First death: a voice line and the retry popup; yes asks for a video, and a watched one gives a
// 3-second countdown and then OnReviveEvent; no, or a video not watched, goes to the rewards popup.
// The rewards popup pays max(10, score) coins, or that times a drawn multiplier after a watched
// video, then loads "MainScene" behind the loading overlay. A game pays once: Payout holds the one
// guard, whatever its popup raises.
//
// The helper lives as long as its game controller, and its counters as long as their scene: the
// video's result, which comes a frame later, is dropped when the helper has gone in between, and
// the popups it opened go with it (a pause popup restoring the game as it goes).

#include "game/games/shared/score_counters.h"
#include "game/shared/types.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <cstdint>
#include <memory>

namespace UI::Popups {

class CountdownPopup;
class PausePopup;
class RetryPopup;
class RewardsPopup;

class EndOfGameFlow {
public:
    EndOfGameFlow();
    ~EndOfGameFlow();
    EndOfGameFlow(const EndOfGameFlow&) = delete;
    EndOfGameFlow& operator=(const EndOfGameFlow&) = delete;

    void Initialise(EMiniGame eGameName, const Games::IScoreCounter& score, const Games::IZoneCounter& zoneCounter);

    void ShowRestartPopup();
    void ShowRewardsPopup();
    // One pause popup at a time: a second press while one is open does nothing.
    void ShowPausePopup();

    // 2 (60 %), 3 (30 %) or 5 (10 %).
    static int CalculateMultiplier();
    // The multiplier for a draw r in [0, 100).
    static int MultiplierFor(int r);
    // What a score pays without a video: max(10, score).
    static std::int32_t BaseCoins(std::int64_t score);
    // What a watched video pays: coins × multiplier, no more than a wallet holds.
    static std::int32_t Multiplied(std::int32_t coins, int multiplier);

    engine::Event<> OnReviveEvent;

    // What the flow has on screen, for the game's bot and tests; nullptr when none.
    RetryPopup* CurrentRetryPopup() const { return _retry.Get(); }
    CountdownPopup* CurrentCountdownPopup() const { return _countdown.Get(); }
    RewardsPopup* CurrentRewardsPopup() const { return _rewards.popup.Get(); }
    PausePopup* CurrentPausePopup() const { return _pause.Get(); }
    // The coins paid by this game's rewards popup; 0 until it pays.
    std::int32_t Paid() const { return _rewards.paid; }

private:
    struct RewardsRecord {
        engine::Ref<RewardsPopup> popup;
        std::int32_t coins = 0;  // base coins
        int multiplier = 1;
        std::int32_t paid = 0;  // what Payout paid
    };

    void OnReviveRequested();
    void ShowCountdown();
    void Payout(std::int32_t amount);
    std::int64_t Score() const;

    EMiniGame _eGameName = EMiniGame::None;
    const Games::IScoreCounter* _score = nullptr;       // the game's, set by Initialise
    const Games::IZoneCounter* _zoneCounter = nullptr;  // the game's, set by Initialise
    std::shared_ptr<int> _alive;                        // deferred callbacks hold it weakly to know the helper still exists

    engine::Ref<RetryPopup> _retry;
    engine::Ref<CountdownPopup> _countdown;
    engine::Ref<PausePopup> _pause;
    RewardsRecord _rewards;
    bool _rewardsShown = false;  // set by ShowRewardsPopup: one popup per game
    bool _paid = false;          // set by Payout: a game pays once
    engine::Subscription _retryYes;
    engine::Subscription _retryNo;
    engine::Subscription _countdownFinished;
    engine::Subscription _rewardsVideo;
    engine::Subscription _rewardsCollect;
    engine::Subscription _pausePaused;
    engine::Subscription _pauseExit;
    engine::Subscription _pauseReplay;
};

}  // namespace UI::Popups
