// The end of a game: revive for a video with its countdown, the rewards popup and its one payout,
// the return to the menu behind the loading overlay, and the pause popup.
#include "tests/game/ui/end_of_game_rig.h"

#include "game/ui/end_of_game_flow.h"
#include "game/ui/popups/countdown_popup.h"
#include "game/ui/popups/loading_popup.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/pause_popup.h"
#include "game/ui/popups/retry_popup.h"
#include "game/ui/popups/rewards_popup.h"
#include "game/ui/popups/video_offer_note.h"
#include "game/ui/popups/x2_popup.h"

#include "engine/core/random.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

using namespace UI::Popups;

// Serves as both counters the flow asks for, so one object is passed twice to `Initialise`. Tests
// change `score` directly before a popup is shown.
struct Counters final : Games::IScoreCounter, Games::IZoneCounter {
    std::int64_t score = 0;
    int zone = 1;
    std::int64_t ScoreCount() const override { return score; }
    int ZoneCount() const override { return zone; }
};

// Adds the flow under test to the rig. `helper` is the flow for one game; tests that need several
// games replace it, since a flow pays out only once. `counters` is declared before `helper`
// because the flow is given the counters to read from.
class EndOfGameTest : public end_of_game::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        // An empty scene under the menu's name gives the payout somewhere to go without loading
        // the real menu.
        engine::Scenes::Register("MainScene", 1, [](engine::Scene&) {});
        helper = std::make_unique<EndOfGameFlow>();
        helper->Initialise(EMiniGame::StackJump, counters, counters);
        _revive = helper->OnReviveEvent.Add([this] { ++revives; });
    }
    // The subscription and the flow go first, while the app and its scene still exist; the rig
    // destroys the app in its own TearDown.
    void TearDown() override {
        _revive.Reset();
        helper.reset();
        Rig::TearDown();
    }

    // Sets the score before asking for the popup, because the coins are worked out from it, then
    // runs a frame. The result is dereferenced without a check, so call this only when the flow is
    // able to show its rewards.
    RewardsPopup& Rewards(std::int64_t score) {
        counters.score = score;
        helper->ShowRewardsPopup();
        Frames(1);
        return *helper->CurrentRewardsPopup();
    }
    static int Shown(engine::Label* label) { return std::stoi(label->Text()); }
    // Drops the leading "x" before converting, so "x3" gives 3.
    static int Multiplier(RewardsPopup& popup) { return std::stoi(popup.MultiplierCountLabel()->Text().substr(1)); }

    Counters counters;
    std::unique_ptr<EndOfGameFlow> helper;
    int revives = 0;

private:
    engine::Subscription _revive;
};

TEST_F(EndOfGameTest, TheMultiplierDrawIsTwoThreeOrFiveAtSixtyThirtyAndTenPercent) {
    // The values on each side of every boundary. Of the 100 possible draws, 0 to 59 give 2, 60 to
    // 89 give 3 and 90 to 99 give 5, which makes 60, 30 and 10 percent.
    const std::pair<int, int> cases[] = {{0, 2}, {59, 2}, {60, 3}, {89, 3}, {90, 5}, {99, 5}};
    for (const auto& [r, multiplier] : cases) {
        EXPECT_EQ(EndOfGameFlow::MultiplierFor(r), multiplier) << "r = " << r;
    }
    // The fixed seed makes the counts the same on every run. The margin of 200 is about four
    // standard deviations for the most frequent multiplier (roughly 49 in 10000 draws), so it
    // tolerates a change of seed but not a wrong share.
    engine::Random::Seed(24);
    std::map<int, int> drawn;
    for (int i = 0; i < 10000; ++i) ++drawn[EndOfGameFlow::CalculateMultiplier()];
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_NEAR(drawn[2], 6000, 200);
    EXPECT_NEAR(drawn[3], 3000, 200);
    EXPECT_NEAR(drawn[5], 1000, 200);
    // Coins equal the score but never fall below 10, and a score too large for 32 bits is held at
    // the largest value. Multiplying is held the same way: half the maximum times 5 would be about
    // 5.4 billion.
    EXPECT_EQ(EndOfGameFlow::BaseCoins(3), 10);
    EXPECT_EQ(EndOfGameFlow::BaseCoins(250), 250);
    EXPECT_EQ(EndOfGameFlow::BaseCoins(std::int64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(EndOfGameFlow::Multiplied(std::numeric_limits<std::int32_t>::max() / 2, 5),
              std::numeric_limits<std::int32_t>::max());
}

TEST_F(EndOfGameTest, TheRewardsPopupShowsTheScoreTheCoinsAndWhatTheVideoPays) {
    RewardsPopup& popup = Rewards(250);
    // Filled in again with fixed numbers, since the flow's own multiplier is drawn at random. The
    // video's offer is then 250 times 3, or 750.
    popup.Init(250, 250, 3);
    EXPECT_EQ(popup.ScoreText()->Text(), "250");
    EXPECT_EQ(popup.CoinsTextDisplay()->Text(), "250");
    EXPECT_EQ(popup.CoinsTextButton()->Text(), "250");
    EXPECT_EQ(popup.MultiplierCountLabel()->Text(), "x3");
    EXPECT_EQ(popup.AdCoinCount()->Text(), "750");
    EXPECT_EQ(log.Count("[Analytics] MiniGameComplete"), 1u);
}

TEST_F(EndOfGameTest, CollectIsHiddenForTheFirstSecondAndAHalf) {
    RewardsPopup& popup = Rewards(3);
    EXPECT_FALSE(popup.CollectShown());
    // With the frame run by Rewards this makes 85 frames, about 1.42 s. The next wait adds 9,
    // reaching about 1.57 s, so the two checks bracket the 1.5 s mark.
    Seconds(1.4);
    EXPECT_FALSE(popup.CollectShown());
    Seconds(0.15);
    EXPECT_TRUE(popup.CollectShown());
}

// A score of 3 pays 10 on collect, and 10 times the drawn multiplier after a watched video; a
// double tap, a skipped video or Collect tapped after a watched one pays no more.
TEST_F(EndOfGameTest, EachRewardsPopupPaysOnceWhateverIsPressed) {
    struct Case {
        const char* name;
        std::function<void(EndOfGameTest&, RewardsPopup&)> press;
        // Whether the payout should be the base coins or the base times the multiplier on the
        // popup.
        bool multiplied;
    };
    const std::vector<Case> cases = {
        {"collect, twice",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.CollectButton());
             t.Tap(*p.CollectButton());
         },
         false},
        {"video skipped",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.RewardAdButton());
             // A video closed early pays the base amount by itself, with no tap on Collect.
             t.WatchVideo(false);
             t.Frames(1);
         },
         false},
        {"video watched, then collect",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.RewardAdButton());
             t.WatchVideo(true);
             t.Frames(1);
             t.Seconds(0.5);  // paid; the popup waits for the overlay, and Collect could come back
             // Raised directly, so the click arrives even if the button is hidden or switched off;
             // a tap might never reach it and would prove nothing.
             p.CollectButton()->OnClick.Raise();
             p.RewardAdButton()->OnClick.Raise();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a new game. The previous flow has paid already and would refuse to pay
        // again.
        helper = std::make_unique<EndOfGameFlow>();
        helper->Initialise(EMiniGame::StackJump, counters, counters);
        // Coins carry over from case to case, so each payout is measured as a difference.
        const std::int32_t before = Coins();
        RewardsPopup& popup = Rewards(3);
        // Waits out the time Collect stays hidden, or the tap would find no button.
        Seconds(1.6);
        // The draw isn't fixed here, so the multiplier is read from the popup: with "x5" a watched
        // video must pay 50. It has to be read before the press, as the popup is gone afterwards.
        const int expected = 10 * (c.multiplied ? Multiplier(popup) : 1);
        EXPECT_EQ(Shown(c.multiplied ? popup.AdCoinCount() : popup.CoinsTextButton()), expected);
        c.press(*this, popup);
        // Long enough for the overlay to fade in, the scene to change and the overlay to fade out,
        // so nothing of this case is left for the next. A late second payment would show up here
        // too.
        Seconds(3.0);
        EXPECT_EQ(Coins() - before, expected);
        EXPECT_EQ(helper->Paid(), expected);
        EXPECT_EQ(engine::Scenes::Active().Name(), "MainScene");
    }
}

// The popup's own contract, with nothing listening but the test: whatever is pressed, and in
// whatever order, it raises one of its two events once. The buttons' clicks are raised directly
// where a tap would find them switched off.
TEST_F(EndOfGameTest, TheRewardsPopupRaisesOneEventOnceWhateverIsPressed) {
    struct Case {
        const char* name;
        std::function<void(EndOfGameTest&, RewardsPopup&)> press;
        // The one event expected, "collect" or "video".
        const char* raised;
    };
    const std::vector<Case> cases = {
        {"collect, twice",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.CollectButton());
             p.CollectButton()->OnClick.Raise();
         },
         "collect"},
        {"collect, then the video",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.CollectButton());
             p.RewardAdButton()->OnClick.Raise();
             t.Frames(2);
         },
         "collect"},
        {"video watched, then collect",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.RewardAdButton());
             t.WatchVideo(true);
             t.Frames(1);
             p.CollectButton()->OnClick.Raise();
         },
         "video"},
        {"video skipped, then the video again",
         [](EndOfGameTest& t, RewardsPopup& p) {
             t.Tap(*p.RewardAdButton());
             // Closing the video early counts as collecting: the popup raises its collect event by
             // itself, and the second request for a video must add nothing.
             t.WatchVideo(false);
             t.Frames(1);
             p.RewardAdButton()->OnClick.Raise();
             t.Frames(2);
         },
         "collect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown through the controller and not by the flow, so no payout or scene change follows
        // the events and the popup stays up until the test closes it.
        RewardsPopup& popup = PopupsController::Instance().Show<RewardsPopup>();
        popup.Init(3, 10, 2);
        // Declared before the subscriptions that write to it, so they are released first at the
        // end of each round.
        std::vector<std::string> raised;
        const engine::Subscription video = popup.OnVideoButtonPressedEvent.Add([&] { raised.push_back("video"); });
        const engine::Subscription collect = popup.OnCollectButtonPressedEvent.Add([&] { raised.push_back("collect"); });
        Seconds(1.6);
        c.press(*this, popup);
        Seconds(1.0);
        // Comparing the whole list checks both which event came and that no other followed it.
        EXPECT_EQ(raised, std::vector<std::string>{c.raised});
        popup.Close();
        Frames(2);
    }
}

// The one pay-once guard, in Payout: the popup is bypassed and its events raised directly, so
// nothing but the guard stands between a second event and a second payment.
TEST_F(EndOfGameTest, AGamePaysOnceWhateverItsRewardsPopupRaises) {
    struct Case {
        const char* name;
        std::vector<bool> videoEvents;  // in order: true the video event, false collect
        bool multiplied;
    };
    const Case cases[] = {
        {"collect, collect", {false, false}, false},
        {"collect, then video", {false, true}, false},
        {"video, then collect, then video", {true, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helper = std::make_unique<EndOfGameFlow>();
        helper->Initialise(EMiniGame::StackJump, counters, counters);
        const std::int32_t before = Coins();
        // The log also holds the earlier cases' lines, so the count is compared with its value
        // before this case.
        const std::size_t linesBefore = log.Count("[Rewards] StackJump paid");
        RewardsPopup& popup = Rewards(3);
        // Read before the events, since the first of them sets the popup's departure going.
        const int expected = 10 * (c.multiplied ? Multiplier(popup) : 1);
        for (const bool videoEvent : c.videoEvents) {
            (videoEvent ? popup.OnVideoButtonPressedEvent : popup.OnCollectButtonPressedEvent).Raise();
        }
        Seconds(3.0);
        EXPECT_EQ(Coins() - before, expected);
        // The first event settles the amount. In the last case the video's multiplied sum stands,
        // and neither the collect nor the second video event changes it.
        EXPECT_EQ(helper->Paid(), expected);
        EXPECT_EQ(log.Count("[Rewards] StackJump paid"), linesBefore + 1);
    }
}

// Offline both video offers say why they lead nowhere; a video that could not play pays nothing by
// itself: the player stays on the rewards to try again or collect.
TEST_F(EndOfGameTest, AVideoThatCouldNotPlayLeavesThePlayerOnTheRewardsToChoose) {
    SetNetwork(false);
    helper->ShowRestartPopup();
    Frames(2);
    const VideoOfferNote* reviveNote = helper->CurrentRetryPopup()->GetNode().GetComponentInChildren<VideoOfferNote>();
    ASSERT_NE(reviveNote, nullptr);
    EXPECT_TRUE(reviveNote->NoConnectionShown());
    // Refusing the revive leads to the rewards popup, where the second offer is checked.
    Tap(*helper->CurrentRetryPopup()->NoButton());
    Frames(1);

    RewardsPopup& popup = *helper->CurrentRewardsPopup();
    Seconds(1.6);
    ASSERT_NE(popup.VideoNote(), nullptr);
    EXPECT_TRUE(popup.VideoNote()->NoConnectionShown());
    // The button still accepts a tap while offline; the tap opens the no-connection message
    // instead of a video.
    Tap(*popup.RewardAdButton());
    Frames(1);
    ASSERT_NE(Popup<OkayPopup>(), nullptr) << "the no-connection message";
    Tap(*Popup<OkayPopup>()->OkButton());
    Seconds(2.0);
    EXPECT_EQ(Coins(), 0) << "nothing paid without a choice";
    // The same popup object must still be there, not a new one in its place, with both choices
    // open again.
    ASSERT_EQ(helper->CurrentRewardsPopup(), &popup);
    EXPECT_TRUE(popup.RewardAdButton()->Interactable());
    EXPECT_TRUE(popup.CollectButton()->Interactable());
    SetNetwork(true);
    Frames(1);
    // The note follows the network: once it is back, the reason changes from no connection to the
    // failed attempt.
    EXPECT_FALSE(popup.VideoNote()->NoConnectionShown());
    EXPECT_TRUE(popup.VideoNote()->FailedShown());

    Tap(*popup.CollectButton());
    Seconds(3.0);
    // The score was never set, so it is 0 and Collect pays the minimum of 10.
    EXPECT_EQ(Coins(), 10);
}

// Whichever multiplier is drawn, a watched video pays the base coins times the one the popup
// shows: seeds are tried in turn until each of the three has come up and been paid.
TEST_F(EndOfGameTest, AWatchedVideoPaysTheMultiplierThePopupShowsWhicheverIsDrawn) {
    std::set<int> paid;
    // The limit of 100 seeds stops the loop if one multiplier never comes up; the final comparison
    // then fails and shows which are missing.
    for (std::uint64_t seed = 1; seed <= 100 && paid.size() < 3; ++seed) {
        // Seeded before the flow exists, so its draw comes from this seed.
        engine::Random::Seed(seed);
        helper = std::make_unique<EndOfGameFlow>();
        helper->Initialise(EMiniGame::StackJump, counters, counters);
        RewardsPopup& popup = Rewards(3);
        const int multiplier = Multiplier(popup);
        // A multiplier already paid is passed over before anything is pressed. The next round's
        // new flow takes the place of this one.
        if (paid.count(multiplier) != 0) continue;
        SCOPED_TRACE(fmt::format("seed {}, x{}", seed, multiplier));
        const std::int32_t before = Coins();
        Seconds(1.6);
        Tap(*popup.RewardAdButton());
        WatchVideo(true);
        Frames(1);
        Seconds(3.0);
        EXPECT_EQ(Coins() - before, 10 * multiplier);
        paid.insert(multiplier);
    }
    EXPECT_EQ(paid, (std::set<int>{2, 3, 5}));
}

TEST_F(EndOfGameTest, ThePayoutReturnsToTheMenuBehindTheLoadingOverlay) {
    RewardsPopup& popup = Rewards(40);
    Seconds(1.6);
    Tap(*popup.CollectButton());
    // The overlay is up within the frame that handled the tap, before anything visible has changed
    // behind it.
    LoadingPopup* loading = Popup<LoadingPopup>();
    ASSERT_NE(loading, nullptr);
    Seconds(0.5);
    EXPECT_NE(engine::Scenes::Active().Name(), "MainScene") << "the overlay fades in first";
    EXPECT_NE(Popup<RewardsPopup>(), nullptr);
    // About 1.1 s after the tap the scene has changed and the rewards are gone, while the overlay
    // remains. Another 1.1 s covers its fade-out.
    Seconds(0.6);
    EXPECT_EQ(engine::Scenes::Active().Name(), "MainScene");
    EXPECT_EQ(Popup<RewardsPopup>(), nullptr);
    EXPECT_NE(Popup<LoadingPopup>(), nullptr) << "and fades out over the menu";
    Seconds(1.1);
    EXPECT_EQ(Popup<LoadingPopup>(), nullptr);
    EXPECT_EQ(Coins(), 40);
}

TEST_F(EndOfGameTest, AWatchedReviveVideoCountsThreeTwoOneZeroAndRevivesAtZero) {
    helper->ShowRestartPopup();
    Frames(1);
    RetryPopup* retry = helper->CurrentRetryPopup();
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(retry->YesButton()->Interactable()) << "a video is ready";
    Tap(*retry->YesButton());
    WatchVideo(true);
    Frames(1);

    CountdownPopup* countdown = helper->CurrentCountdownPopup();
    ASSERT_NE(countdown, nullptr);
    // The label disappears with the countdown popup, so it is held through a checked reference
    // instead of a plain pointer.
    const engine::Ref<engine::Label> text(countdown->CountdownText());
    std::vector<std::string> shown{text->Text()};
    // Reads the text from inside the event, which shows that the label already says 0 when the
    // countdown reports its end.
    const engine::Subscription finished =
        countdown->OnCountdownFinishedEvent.Add([&] { shown.push_back("finished at " + text->Text()); });
    for (int second = 0; second < 3; ++second) {
        // 0.98 s is 59 frames, so each second is checked one frame early and again on its 60th
        // frame. After three rounds, 180 frames, the count must end on that very frame.
        Seconds(0.98);
        EXPECT_EQ(revives, 0);
        Frames(1);
        // The last round doesn't read the label, since the finished countdown may have taken it
        // away; the event has recorded the text by then.
        if (second < 2) shown.push_back(text->Text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "finished at 0"}));
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(helper->CurrentRewardsPopup(), nullptr);
}

TEST_F(EndOfGameTest, ARefusedOrUnwatchedReviveGoesStraightToTheRewards) {
    struct Case {
        const char* name;
        std::function<void(EndOfGameTest&, RetryPopup&)> answer;
    };
    const std::vector<Case> cases = {
        {"no", [](EndOfGameTest& t, RetryPopup& r) { t.Tap(*r.NoButton()); }},
        {"video skipped",
         [](EndOfGameTest& t, RetryPopup& r) {
             t.Tap(*r.YesButton());
             t.WatchVideo(false);
             t.Frames(1);
         }},
        {"no network",
         [](EndOfGameTest& t, RetryPopup& r) {
             // The network goes down after the offer is shown, so Yes opens the no-connection
             // message, and dismissing it has to lead to the rewards.
             SetNetwork(false);
             t.Tap(*r.YesButton());
             t.Frames(1);
             t.Tap(*Popup<OkayPopup>()->OkButton());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the offline state a previous case may have left.
        SetNetwork(true);
        helper = std::make_unique<EndOfGameFlow>();
        helper->Initialise(EMiniGame::Run, counters, counters);
        helper->ShowRestartPopup();
        Frames(2);
        c.answer(*this, *helper->CurrentRetryPopup());
        Frames(1);
        EXPECT_EQ(helper->CurrentCountdownPopup(), nullptr);
        EXPECT_NE(helper->CurrentRewardsPopup(), nullptr);
        EXPECT_EQ(revives, 0);
        // Closed by hand, because no choice is made on it and it would otherwise cover the next
        // case's popup.
        if (RewardsPopup* rewards = helper->CurrentRewardsPopup()) rewards->Close();
        Frames(1);
    }
}

// The video's result comes a frame later; what asked for it may be gone by then.
TEST_F(EndOfGameTest, AVideoResultForAPopupOrGameThatWentIsDropped) {
    RewardsPopup& popup = Rewards(3);
    Tap(*popup.RewardAdButton());
    // The video is already on screen when the popup that asked for it closes. `popup` must not be
    // used past this point; the result has to find nobody waiting and pay nothing.
    popup.Close();
    WatchVideo(true);
    Frames(2);
    EXPECT_EQ(Coins(), 0);

    helper->ShowRestartPopup();
    Frames(2);
    Tap(*helper->CurrentRetryPopup()->YesButton());
    // The same situation one level up: the whole flow is destroyed while its revive video plays,
    // so the result must neither start a countdown nor reach the deleted object.
    helper.reset();
    WatchVideo(true);
    Frames(2);
    EXPECT_EQ(Popup<CountdownPopup>(), nullptr);
    EXPECT_EQ(log.Count("[error]"), 0u);
}

TEST_F(EndOfGameTest, ThePauseFreezesTheGameAtSixtyPercentMusicAndRestoresBothOnce) {
    Audio::MusicManager& music = *Audio::SoundManager::Music();
    music.ChangeVolume(0.8f);
    counters.score = 17;
    // The second round shows that the first restored everything: dimming from a volume left at
    // 0.48 would give 0.288 instead of 0.48.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(fmt::format("pause {}", round + 1));
        helper->ShowPausePopup();
        helper->ShowPausePopup();  // pressed twice: still one popup
        // Half a second, since the game isn't expected to be frozen in the same frame the popup
        // opens.
        Frames(30);
        PausePopup* pause = helper->CurrentPausePopup();
        ASSERT_NE(pause, nullptr);
        ASSERT_TRUE(pause->Paused());
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        // 60 percent of 0.8. Dimming once for each of the two presses would give 0.288.
        EXPECT_FLOAT_EQ(music.OwnVolume(), 0.48f);
        Tap(*pause->ResumeButton());
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
        EXPECT_FLOAT_EQ(music.OwnVolume(), 0.8f);
        EXPECT_EQ(helper->CurrentPausePopup(), nullptr);
    }
}

TEST_F(EndOfGameTest, AGameThatGoesTakesItsPopupsAndItsPauseWithIt) {
    helper->ShowPausePopup();
    Frames(30);
    ASSERT_EQ(engine::Time::TimeScale(), 0.0f);
    // The flow goes without Resume being pressed. Time scale belongs to the whole engine, so if it
    // were not put back here, the next scene would start frozen.
    helper.reset();
    Frames(1);
    EXPECT_EQ(Popup<PausePopup>(), nullptr);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(EndOfGameTest, APauseDuringTheCountdownHoldsItAndTheGameResumesFrozenNoLonger) {
    helper->ShowRestartPopup();
    Frames(1);
    Tap(*helper->CurrentRetryPopup()->YesButton());
    WatchVideo(true);
    Frames(1);
    helper->ShowPausePopup();
    // Longer than the whole three-second count, so a countdown that ignored the pause would have
    // revived the player by now.
    Seconds(5.0);
    EXPECT_EQ(revives, 0) << "the count waits while paused";
    Tap(*helper->CurrentPausePopup()->ResumeButton());
    // The pause came right at the start of the count, so nearly all of it is left; 3.1 s covers
    // the full three seconds.
    Seconds(3.1);
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(EndOfGameTest, TheDoublerBadgeFlashesForItsDurationThenCloses) {
    // The wave climbs from 0 to 1 over the first unit and falls over the second, so 0.5 and 1.5
    // both give 0.5.
    EXPECT_FLOAT_EQ(X2Popup::TriangleWave(0.0), 0.0f);
    EXPECT_FLOAT_EQ(X2Popup::TriangleWave(0.5), 0.5f);
    EXPECT_FLOAT_EQ(X2Popup::TriangleWave(1.0), 1.0f);
    EXPECT_FLOAT_EQ(X2Popup::TriangleWave(1.5), 0.5f);
    X2Popup& badge = PopupsController::Instance().Show<X2Popup>();
    // The badge is destroyed at the end of its flash, which would leave the plain reference
    // dangling. The `Ref` can still be asked whether it is alive.
    const engine::Ref<X2Popup> shown = badge;
    badge.CloseAnim();
    // The two waits bracket a flash of about one second: still there at 0.9 s, gone at 1.1 s.
    Seconds(0.9);
    EXPECT_TRUE(shown && shown->IsAlive());
    Seconds(0.2);
    EXPECT_FALSE(shown && shown->IsAlive());
}

// StackJump keeps one badge for a whole game: at the end of each flash it must hide, not go, and
// come back as a newly shown one would: steady (not caught half-way through a blink) and on top.
TEST_F(EndOfGameTest, AKeptDoublerBadgeHidesAfterItsFlashAndComesBackSteadyOnTop) {
    X2Popup& badge = PopupsController::Instance().Show<X2Popup>();
    const engine::Ref<X2Popup> kept = badge;
    auto* face = badge.GetNode().GetComponent<engine::Image>();
    ASSERT_NE(face, nullptr);
    // Taken before any flash, as the alpha a reopened badge has to return to.
    const float restAlpha = face->GetColor().a;
    badge.Hide();
    EXPECT_FALSE(badge.IsShown());
    EXPECT_EQ(PopupsController::Instance().TopPopup(), nullptr) << "a hidden badge is no popup on screen";

    badge.Reopen();
    badge.CloseAnim();
    Seconds(0.55);                                                  // mid-blink
    // Joins the container after the badge, so it lies above it until Reopen moves the badge back
    // to the top.
    X2Popup& other = PopupsController::Instance().Show<X2Popup>();  // any popup shown meanwhile
    // 1.15 s since the flash began, so it has run out.
    Seconds(0.6);
    ASSERT_TRUE(kept && kept->IsAlive()) << "a kept badge hides at the end of its flash";
    EXPECT_FALSE(kept->IsShown());

    kept->Reopen();
    EXPECT_TRUE(kept->IsShown());
    EXPECT_FALSE(kept->IsClosing());
    EXPECT_FLOAT_EQ(face->GetColor().a, restAlpha) << "steady, not at the alpha its last blink left";
    const engine::Node& container = PopupsController::Instance().PopupsContainer();
    // The last child is the topmost one, the same order the rig's Popup search relies on when it
    // walks from the end.
    EXPECT_EQ(&container.Child(container.ChildCount() - 1), &kept->GetNode()) << "above the popups shown since";
    other.Close();
}

}  // namespace

// The network takes its usual second to load the next video after one closes, so a revive video
// closed early leaves the rewards popup showing before another is ready.
class EndOfGameSlowFillTest : public EndOfGameTest {
protected:
    // Added after the rig's own settings, so this delay replaces its 0.
    std::vector<std::string> AdSettings() const override { return {"adFillDelayMs=1000"}; }
};

TEST_F(EndOfGameSlowFillTest, TheBonusVideoPlaysOnceTheNextVideoHasLoadedAfterARevivedVideoClosedEarly) {
    // The first video needs its second to load as well; without this wait the revive offer would
    // have none to play.
    Seconds(1.2);
    helper->ShowRestartPopup();
    Frames(2);
    Tap(*helper->CurrentRetryPopup()->YesButton());
    WatchVideo(false);
    Frames(2);
    RewardsPopup* popup = helper->CurrentRewardsPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Ads().IsAdReady(AdsManager::EAdType::RewardedVideo)) << "the next video is still loading";
    // Covers both the load of the next video and the time Collect stays hidden. The popup has been
    // open throughout, so it has to notice the video by itself and keep its button usable.
    Seconds(1.5);
    ASSERT_TRUE(Ads().IsAdReady(AdsManager::EAdType::RewardedVideo));
    EXPECT_TRUE(popup->RewardAdButton()->Interactable());
    Tap(*popup->RewardAdButton());
    Frames(1);
    ASSERT_TRUE(Network().IsShowing());
    WatchVideo(true);
    Seconds(3.0);
    // The payout divided by the base of 10 gives back the multiplier, so 30 paid means 3 and must
    // equal 10 times 3.
    EXPECT_EQ(Coins(), EndOfGameFlow::Multiplied(10, helper->Paid() / 10)) << "paid the multiplied coins";
    // Needed beside the line above, which a plain payout of 10 would also satisfy with a
    // multiplier of 1.
    EXPECT_GT(Coins(), 10);
}
