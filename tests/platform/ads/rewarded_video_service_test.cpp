// The local video network: a fill after its delay, the notifications in the order a hosted network
// raises them, the reward only at the end of the countdown, and the ways a show fails.
#include "platform/ads/rewarded_video_service.h"

#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ads::InjectedFailure;
using platform::ads::RewardedVideoService;
using platform::ads::RewardedVideoSettings;

class RewardedVideoServiceTest : public uitest::UiFixture {
protected:
    // The handlers are attached before another frame runs, so even a fill with no delay is heard
    // as "ready". Each event adds one word to seen, which lets a test compare the whole order;
    // only the reward keeps its argument.
    RewardedVideoService& Start(RewardedVideoSettings settings, std::vector<std::string> units = {"rewardedVideo"}) {
        RewardedVideoService& s = RewardedVideoService::Init("key", std::move(units), settings);
        subs.push_back(s.OnRewardedVideoAdOpened.Add([this] { seen.push_back("opened"); }));
        subs.push_back(s.OnRewardedVideoAdStarted.Add([this] { seen.push_back("started"); }));
        subs.push_back(s.OnRewardedVideoAdClosed.Add([this] { seen.push_back("closed"); }));
        subs.push_back(s.OnRewardedVideoAdRewarded.Add([this](const std::string& p) { seen.push_back("rewarded " + p); }));
        subs.push_back(s.OnRewardedVideoAdShowFailed.Add([this](const std::string&) { seen.push_back("failed"); }));
        subs.push_back(s.OnRewardedVideoAvailabilityChanged.Add([this](bool a) { seen.push_back(a ? "ready" : "gone"); }));
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame();
    }
    // Closes through a tap on the button's rect, so the button must exist and be reachable by
    // input. If it is missing, only this helper ends.
    void Close(RewardedVideoService& s) {
        ASSERT_NE(s.CloseButton(), nullptr);
        Tap(*s.CloseButton()->GetComponent<engine::UiRect>());
    }

    // Declared before subs, so the handlers that write to it are dropped first.
    std::vector<std::string> seen;
    std::vector<engine::Subscription> subs;
};

TEST_F(RewardedVideoServiceTest, AVideoWatchedToTheEndIsRewardedBeforeItClosesAndTheNextOneLoads) {
    RewardedVideoService& s = Start({.fillDelaySeconds = 0.5f, .videoSeconds = 1.0f});
    // The delay of 0.5 s is 30 frames: 20 fall short of it, 35 are past it.
    Frames(20);
    EXPECT_FALSE(s.IsRewardedVideoAvailable()) << "not before the fill delay";
    Frames(15);
    ASSERT_TRUE(s.IsRewardedVideoAvailable());

    s.ShowRewardedVideo("RewardedVideo");
    EXPECT_TRUE(s.IsShowing());
    // 0.5 s of the 1 s video. The show has already used up the fill, hence "gone" ahead of
    // "opened".
    Frames(30);
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "gone", "opened", "started"})) << "no reward half-way";
    // 65 frames are 1.08 s, past the end. The reward comes then, but the card stays open until the
    // button is tapped.
    Frames(35);
    Close(s);
    EXPECT_FALSE(s.IsShowing());
    // Closing leaves the next fill to wait out the same 0.5 s, and these frames cover it.
    Frames(35);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"ready", "gone", "opened", "started", "rewarded RewardedVideo", "closed", "ready"}));
}

// The card inside any window, its progress bar clear of its text, and the words the game handed it.
TEST_F(RewardedVideoServiceTest, TheCardFitsTheWindowAndSaysWhatTheGameGaveIt) {
    RewardedVideoService& s = Start({.fillDelaySeconds = 0.0f, .videoSeconds = 1.0f});
    s.SetCardTexts(
        {.rewardIn = "Premio en {0}", .rewardEarned = "¡Premio conseguido!", .thanks = "¡Gracias!", .tagline = "Apílalo."});
    Frames(2);
    s.ShowRewardedVideo("RewardedVideo");
    // The card is a sibling of the close button, so both are reached through their common parent,
    // as are the label paths below.
    engine::Node& card = *s.CloseButton()->GetNode().Parent()->Find("Card");
    const auto label = [&](const char* path) -> const engine::Label& {
        return *card.Parent()->Find(path)->GetComponent<engine::Label>();
    };
    // A portrait, a landscape and a very flat window, so the card has to fit by width as well as
    // by height.
    for (const glm::ivec2 window : {glm::ivec2{540, 960}, glm::ivec2{1280, 720}, glm::ivec2{1920, 600}}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        screen->SetScreenSize(window);
        Frames(2);
        // The corners are read right after, so the layout is brought up to date for the new size
        // first.
        ui->Layout();
        for (const glm::vec2 corner : card.GetComponent<engine::UiRect>()->WorldCorners()) {
            EXPECT_GE(corner.x, 0.0f);
            EXPECT_LE(corner.x, static_cast<float>(window.x));
            EXPECT_GE(corner.y, 0.0f);
            EXPECT_LE(corner.y, static_cast<float>(window.y));
        }
        // y grows upwards: the bar is below the text when its upper corner is no higher than the
        // text's lower one.
        const float barTop = card.Find("Progress")->GetComponent<engine::UiRect>()->WorldCorners()[2].y;
        const float textBottom = card.Find("Store")->GetComponent<engine::UiRect>()->WorldCorners()[0].y;
        EXPECT_LE(barTop, textBottom) << "the bar under the card's last line";
    }
    // Two frames per window make six, so about 0.9 s are left. The countdown shows that as 1, and
    // the number takes the place of {0}.
    EXPECT_EQ(label("Countdown/Text").Text(), "Premio en 1");
    EXPECT_EQ(label("Card/Caption").Text(), "Apílalo.");
    // 66 frames in all are 1.1 s, so the video is over and both texts have changed to their final
    // form.
    Frames(60);
    EXPECT_EQ(label("Countdown/Text").Text(), "¡Premio conseguido!");
    EXPECT_EQ(label("Card/Caption").Text(), "¡Gracias!");
    Close(s);
}

TEST_F(RewardedVideoServiceTest, AVideoClosedBeforeItsEndIsNotRewarded) {
    RewardedVideoService& s = Start({.fillDelaySeconds = 0.0f, .videoSeconds = 1.0f});
    Frames(2);
    s.ShowRewardedVideo("RewardedVideo");
    // 50 frames are 0.83 s of the 1 s video, which leaves up to ten frames for the tap before the
    // reward would fall due.
    Frames(50);
    Close(s);
    Frames(2);
    // No "rewarded" entry, yet the next video loads as usual, at once because the fill delay is 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "gone", "opened", "started", "closed", "ready"}));
}

TEST_F(RewardedVideoServiceTest, AShowThatCannotPlayFailsOnALaterFrameAndOpensNothing) {
    struct Case {
        const char* name;
        RewardedVideoSettings settings;
        std::vector<std::string> units;
        std::vector<std::string> expected;
    };
    // A rate of 0 never fills and an empty unit list has nothing to load, so neither reports
    // "ready". The injected failure strikes only at the show, after a normal fill, and does not
    // raise "gone".
    const std::vector<Case> cases = {
        {"no fill", {.fillDelaySeconds = 0.0f, .fillRate = 0.0f}, {"rewardedVideo"}, {"failed"}},
        {"unit not started", {.fillDelaySeconds = 0.0f}, {}, {"failed"}},
        {"injected failure",
         {.fillDelaySeconds = 0.0f, .failure = InjectedFailure::Show},
         {"rewardedVideo"},
         {"ready", "failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service of the previous case is destroyed and given a frame to go before the next
        // one starts. seen is cleared after that frame, so nothing the old service raises on its
        // way out counts for the new case.
        if (RewardedVideoService* old = RewardedVideoService::Instance()) engine::Destroy(old->GetNode());
        Frames(1);
        seen.clear();
        subs.clear();
        RewardedVideoService& s = Start(c.settings, c.units);
        // Gives the fill its chance before the show, so a case without "ready" really had no
        // video.
        Frames(3);
        s.ShowRewardedVideo("RewardedVideo");
        EXPECT_FALSE(s.IsShowing());
        // The failure is reported through the event within these two frames, while the show call
        // itself just returns.
        Frames(2);
        EXPECT_EQ(seen, c.expected);
    }
}

}  // namespace
