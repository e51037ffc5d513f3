/*
 * Plays the end of a run as a player would, by tapping popup buttons at fixed scene paths and
 * waiting, with a frame limit, for what each tap brings about. Revive and CollectRewards both pass
 * an accepted video to WatchVideo, which finds out whether one really plays and leaves the
 * watching and closing to WatchVideoToItsEnd. Results go back through reference parameters, so the
 * caller's variables must outlive the routine. Nothing is kept between calls: each step looks at
 * the scene again.
 */
#include "game/autoplay/end_of_game_steps.h"

#include "game/autoplay/autoplay.h"
#include "game/ui/popups/countdown_popup.h"
#include "game/ui/popups/rewards_popup.h"

#include "platform/ads/rewarded_video_service.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

#include <functional>
#include <string>

namespace Autoplay::EndOfGameSteps {
namespace {

constexpr const char* kRetryYes = "PopupsController/Popups/RetryPopup/Window/Panel/Yes";
constexpr const char* kRetryNo = "PopupsController/Popups/RetryPopup/Window/Panel/No";
constexpr const char* kNoInternetOk = "PopupsController/Popups/OkayPopup/Window/Panel/Ok";
constexpr const char* kCountdown = "PopupsController/Popups/CountdownPopup";
constexpr const char* kRewards = "PopupsController/Popups/RewardsPopup";
constexpr const char* kRewardsVideo = "PopupsController/Popups/RewardsPopup/Window/Panel/Video";
constexpr const char* kRewardsCollect = "PopupsController/Popups/RewardsPopup/Window/Panel/Collect/Button";
constexpr const char* kLoading = "PopupsController/Popups/LoadingPopup";
constexpr const char* kPauseResume = "PopupsController/Popups/PausePopup/Window/Panel/Resume";
// 60 * 30 = 1800 frames, 30 s at 60 frames a second. It is an upper limit: the wait ends as soon
// as the video does.
constexpr std::uint64_t kVideoFrames = 60 * 30;

// A node that is found but no longer alive counts as gone, so waits for a popup to close can end
// on either.
bool Present(const char* path) {
    const engine::Node* node = engine::Scenes::FindNode(path);
    return node != nullptr && node->IsAlive();
}

// Null until the popup is up and alive. Looked up on every call, so waits don't hold a pointer to
// a popup that may close.
UI::Popups::RewardsPopup* Rewards() {
    engine::Node* node = engine::Scenes::FindNode(kRewards);
    return node != nullptr && node->IsAlive() ? node->GetComponent<UI::Popups::RewardsPopup>() : nullptr;
}

// Waits are made first and then awaited (g++ 12: see engine/core/routine.h).

// Watches the video on screen to its end and closes it. `played` is false when none came: no
// network (OK on its popup), or the show failed and the flow went on (`movedOn`).
engine::Routine WatchVideo(Bot& bot, bool& played, std::function<bool()> movedOn) {
    using platform::ads::RewardedVideoService;
    auto showing = [] { return RewardedVideoService::Instance() && RewardedVideoService::Instance()->IsShowing(); };
    const engine::Routine start = bot.WaitFor([&] { return showing() || Present(kNoInternetOk) || movedOn(); },
                                              "the video, the no-internet popup or the next popup", 60 * 10);
    co_await start;
    // The wait says only that one of its three conditions held, so they are checked again here,
    // the video first.
    played = showing();
    // Only `movedOn` is left: the next popup is already up and there is nothing to close.
    if (!played && !Present(kNoInternetOk)) co_return;
    if (!played) {
        co_await bot.WaitFrames(30);  // the popup pops in
        co_await bot.Shot("no-connection");
        co_await bot.TapPath(kNoInternetOk);
        co_return;
    }
    co_await bot.WaitFrames(60);
    co_await bot.Shot("video");
    const engine::Routine watched = WatchVideoToItsEnd(bot, kVideoFrames);
    co_await watched;
}

}  // namespace

engine::Routine WatchVideoToItsEnd(Bot& bot, std::uint64_t timeoutFrames) {
    using platform::ads::RewardedVideoService;
    // The service is used without a null check, so call this only while a video is showing.
    const engine::Routine end =
        bot.WaitFor([] { return RewardedVideoService::Instance()->SecondsLeft() <= 0.0f; }, "the video's end", timeoutFrames);
    co_await end;
    const engine::Routine settle = bot.WaitFrames(20);
    co_await settle;
    const engine::Routine close = bot.TapPath("RewardedVideoService/RewardedVideo/Screen/Close");
    co_await close;
}

engine::Routine Revive(Bot& bot, bool watchVideo, bool& revived) {
    // Cleared first, so every early exit below reports a refusal; it turns true only after the
    // countdown has come and gone.
    revived = false;
    const engine::Routine shown = bot.WaitFor([] { return Present(kRetryYes); }, "the retry popup", 60 * 10);
    co_await shown;
    co_await bot.WaitFrames(30);
    co_await bot.Shot("retry");
    const engine::Node* yes = engine::Scenes::FindNode(kRetryYes);
    const auto* yesButton = yes != nullptr ? yes->GetComponent<engine::Button>() : nullptr;
    if (!watchVideo || yesButton == nullptr || !yesButton->Interactable()) {  // no video ready: yes is off
        co_await bot.TapPath(kRetryNo);
        co_return;
    }
    co_await bot.TapPath(kRetryYes);
    bool played = false;
    co_await WatchVideo(bot, played, [] { return Rewards() != nullptr; });
    if (!played) co_return;
    // The countdown must be seen before waiting for it to go: until it appears, the wait for its
    // absence would pass at once.
    const engine::Routine counting = bot.WaitFor([] { return Present(kCountdown); }, "the countdown", 60 * 2);
    co_await counting;
    co_await bot.WaitFrames(20);
    co_await bot.Shot("countdown");
    const engine::Routine revivedNow = bot.WaitFor([] { return !Present(kCountdown); }, "the revive", 60 * 10);
    co_await revivedNow;
    revived = true;
}

engine::Routine CollectRewards(Bot& bot, bool watchVideo, Payout& payout) {
    const engine::Routine shown = bot.WaitFor([] { return Rewards() != nullptr; }, "the rewards popup", 60 * 10);
    co_await shown;
    co_await bot.WaitFrames(100);  // Collect shows after 1.5 s
    co_await bot.Shot("rewards");
    UI::Popups::RewardsPopup* popup = Rewards();
    // Both amounts are read before any tap, while the popup is still up. The labels must begin
    // with plain digits: "1,234" would be read as 1, and text without a number throws.
    payout.score = std::stoll(popup->ScoreText()->Text());
    const std::int32_t base = std::stoi(popup->CoinsTextButton()->Text());
    const std::int32_t multiplied = std::stoi(popup->AdCoinCount()->Text());
    // Without a video offer `videoWatched` is left as the caller passed it, so pass a fresh
    // Payout.
    if (watchVideo && popup->RewardAdButton()->Interactable()) {
        co_await bot.TapPath(kRewardsVideo);
        co_await WatchVideo(bot, payout.videoWatched, [] { return Present(kLoading); });
        // If the loading overlay is up, the game is already leaving the popup and Collect must not
        // be tapped.
        if (!payout.videoWatched && !Present(kLoading)) {
            // A video that could not play leaves the choice on the popup: take the coins.
            const engine::Routine back = bot.WaitFor(
                [] { return Rewards() != nullptr && Rewards()->CollectShown() && Rewards()->CollectButton()->Interactable(); },
                "Collect after the video could not play", 60 * 5);
            co_await back;
            co_await bot.WaitFrames(10);
            co_await bot.Shot("rewards-no-video");
            co_await bot.TapPath(kRewardsCollect);
        }
    } else {
        co_await bot.TapPath(kRewardsCollect);
    }
    // With labels of 40 and 80, a watched video reports 80 and every other way 40.
    payout.coins = payout.videoWatched ? multiplied : base;
    if (payout.videoWatched) {
        co_await bot.WaitFrames(20);
        co_await bot.Shot("rewards-video");
    }
    co_await bot.WaitForScene("MainScene", 60 * 10);
    const engine::Routine gone = bot.WaitFor([] { return !Present(kLoading); }, "the loading overlay to go", 60 * 5);
    co_await gone;
}

engine::Routine PauseAndResume(Bot& bot, const char* pausePath) {
    co_await bot.TapPath(pausePath);
    // The stopped clock is the sign of a pause, so the game must be running when this is called,
    // or the wait passes at once.
    const engine::Routine paused = bot.WaitFor([] { return engine::Time::TimeScale() == 0.0f; }, "the pause", 60 * 3);
    co_await paused;
    co_await bot.Shot("pause");
    co_await bot.TapPath(kPauseResume);
    const engine::Routine resumed = bot.WaitFor([] { return engine::Time::TimeScale() > 0.0f; }, "the game to resume", 60 * 3);
    co_await resumed;
}

}  // namespace Autoplay::EndOfGameSteps
