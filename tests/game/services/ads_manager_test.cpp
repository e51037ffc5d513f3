// AdsManager: the game frozen while a video plays, one result on the frame after the close with
// time and sound back, and the no-network, not-loaded and failed-show paths.
#include "tests/game/ui/end_of_game_rig.h"

#include "game/audio/sfx_manager.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/retry_popup.h"

#include <optional>

namespace {

using Result = AdsManager::EShowResult;

// The derived fixtures further down change only the ad settings. Recording the time scale inside
// the callback shows whether the game was already unfrozen when the caller was told, which a check
// made after the frame could not tell.
class AdsManagerTest : public end_of_game::Rig {
protected:
    // Asks for a video; each result is recorded with the time scale it was delivered under.
    void Request() {
        Ads().PlayRewardVideo([this](Result r) {
            results.push_back(r);
            scaleAtResult = engine::Time::TimeScale();
        });
    }
    std::vector<Result> results;
    // No test sets a negative scale, so -1 means that no result has arrived.
    float scaleAtResult = -1.0f;
};

TEST_F(AdsManagerTest, AWatchedVideoFreezesTheGameAndFinishesWithTimeAndSoundBack) {
    ASSERT_TRUE(Ads().IsAdReady(AdsManager::EAdType::RewardedVideo));
    engine::Time::SetTimeScale(0.8f);
    Request();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(Audio::SoundManager::Sfx()->Volume(), 0.0f) << "silent while the video plays";

    WatchVideo(true);
    EXPECT_TRUE(results.empty()) << "not inside the close";
    Frames(1);
    EXPECT_EQ(results, std::vector<Result>{Result::Finished});
    EXPECT_FLOAT_EQ(scaleAtResult, 0.8f) << "the callback runs with the game's speed back";
    EXPECT_GT(Audio::SoundManager::Sfx()->Volume(), 0.0f);
    EXPECT_EQ(log.Count("[Analytics] AdComplete rewarded:"), 1u);
}

TEST_F(AdsManagerTest, AVideoClosedBeforeTheRewardIsSkippedAndReportedAsASkip) {
    Request();
    WatchVideo(false);
    Frames(1);
    EXPECT_EQ(results, std::vector<Result>{Result::Skipped});
    EXPECT_EQ(log.Count("[Analytics] AdSkip rewarded:"), 1u);
    EXPECT_EQ(log.Count("[Analytics] AdComplete"), 0u);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// Raised in this order, the close arrives with no reward seen, which alone would end as Skipped.
// The outcome is settled only on the next frame, when the reward has been noted.
TEST_F(AdsManagerTest, ARewardThatComesAfterTheCloseButBeforeTheNextFrameStillCounts) {
    Request();
    Frames(2);
    Network().OnRewardedVideoAdClosed.Raise();
    Network().OnRewardedVideoAdRewarded.Raise("RewardedVideo");
    Frames(1);
    EXPECT_EQ(results, std::vector<Result>{Result::Finished});
}

// Five frames pass without a result; the tap on OK is what delivers Failed.
TEST_F(AdsManagerTest, WithoutANetworkThePopupShowsAndFailedComesOnlyAfterOk) {
    SetNetwork(false);
    Request();
    Frames(5);
    auto* popup = Popup<UI::Popups::OkayPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->TitleLabel()->Text(), "CONNECTION ERROR");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "never frozen";
    Tap(*popup->OkButton());
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
}

// The service knows no screens: with no one to tell the player, the caller still hears Failed.
TEST_F(AdsManagerTest, WithoutANetworkAndNoPromptFailedComesAtOnce) {
    Ads().SetNoNetworkPrompt({});
    SetNetwork(false);
    Request();
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    Frames(5);
    EXPECT_EQ(Popup<UI::Popups::OkayPopup>(), nullptr);
}

TEST_F(AdsManagerTest, AStaleCallbackIsNeverCalledTwice) {
    Request();
    WatchVideo(false);
    Frames(1);
    ASSERT_EQ(results.size(), 1u);
    // A close the network repeats, and a later request by someone else.
    Network().OnRewardedVideoAdClosed.Raise();
    Frames(2);
    // Empty until the second callback runs, so a missing result cannot pass for a real one.
    std::optional<Result> second;
    Frames(2);  // the next video fills
    Ads().PlayRewardVideo([&](Result r) { second = r; });
    WatchVideo(true);
    Frames(1);
    // The second video's result must go to its own caller alone; a callback kept from the first
    // request would make this 2.
    EXPECT_EQ(results.size(), 1u) << "the first caller heard once";
    EXPECT_EQ(second, Result::Finished);
}

class AdsManagerNoFillTest : public AdsManagerTest {
protected:
    std::vector<std::string> AdSettings() const override { return {"adFillRatePercent=0"}; }
};

TEST_F(AdsManagerNoFillTest, WithNoVideoReadyFailedComesAtOnceAndTheGameIsNotFrozen) {
    EXPECT_FALSE(Ads().IsAdReady(AdsManager::EAdType::RewardedVideo));
    Request();
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    EXPECT_EQ(log.Count("[Ads] RewardVideo ad isn't load"), 1u);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    auto& retry = UI::Popups::PopupsController::Instance().Show<UI::Popups::RetryPopup>();
    Frames(1);
    EXPECT_FALSE(retry.YesButton()->Interactable()) << "a video button is off while no video is ready";
    EXPECT_TRUE(retry.NoButton()->Interactable());
}

class AdsManagerShowFailureTest : public AdsManagerTest {
protected:
    // Showing fails although a video is loaded, so the request gets past the loaded check and
    // freezes the game first.
    std::vector<std::string> AdSettings() const override { return {"adFailure=show"}; }
};

// The network gives up after the game froze: the freeze ends and the caller hears Failed, once.
TEST_F(AdsManagerShowFailureTest, AShowThatFailsAfterTheFreezeRestoresTheGameAndDeliversFailed) {
    engine::Time::SetTimeScale(0.5f);
    Request();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Frames(3);
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    EXPECT_FLOAT_EQ(scaleAtResult, 0.5f);
    EXPECT_GT(Audio::SoundManager::Sfx()->Volume(), 0.0f);
    EXPECT_EQ(log.Count("HandleRewardBasedVideoFailedToLoad event received with message: "), 1u);
}

}  // namespace
