// Tweens in game time follow the time scale; the UI's run on while the game is paused.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::TweenClock;

// Runs tweens as routines on a component in a headless App, recording the values handed to the
// step callback and how often the completion callback fires. StartRoutine takes the first step
// itself, so t = 0 is recorded before any frame, and the App's frames drive the rest. The
// callbacks write to the test's locals by reference, which ties a running tween to the scope that
// started it.
class Owner final : public engine::Component {};

class TweenTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
    Owner& owner = engine::Scenes::Active().CreateNode("Coin").AddComponent<Owner>();
};

TEST_F(TweenTest, EachClockHonoursOrIgnoresTheTimeScale) {
    struct Case {
        TweenClock clock;
        float timeScale;
        bool finishes;  // within 40 frames of a 0.5 s tween
    };
    for (const Case c : {Case{TweenClock::Game, 1.0f, true}, Case{TweenClock::Game, 0.0f, false},
                         Case{TweenClock::Unscaled, 0.0f, true}, Case{TweenClock::Game, 2.0f, true}}) {
        engine::Time::SetTimeScale(c.timeScale);
        std::vector<float> steps;
        int completed = 0;
        owner.StartRoutine(engine::Tween(c.clock, 0.5f, [&](float t) { steps.push_back(t); }, nullptr, [&] { ++completed; }));
        // Half a second is 30 frames of 1/60 s at scale 1 and 15 at scale 2, so 40 leaves room for
        // both.
        app.RunFrames(40);
        EXPECT_EQ(completed, c.finishes ? 1 : 0) << static_cast<int>(c.clock) << " at scale " << c.timeScale;
        EXPECT_EQ(steps.front(), 0.0f);
        if (c.finishes) {
            EXPECT_EQ(steps.back(), 1.0f);
            EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        } else {
            EXPECT_EQ(steps.back(), 0.0f) << "frozen, not finished";
        }
        // The tween at scale 0 is still running and refers to steps and completed, which die with
        // this pass of the loop.
        owner.StopAllRoutines();
    }
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, GameTweenEasesEveryStepAndZeroDurationLandsAtOnce) {
    std::vector<float> steps;
    owner.StartRoutine(engine::GameTween(0.1f, [&](float t) { steps.push_back(t); }, engine::EaseOutQuad));
    app.RunFrames(3);  // 1/60 s a frame: t = 1/6, 2/6, 3/6
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_NEAR(steps[1], engine::EaseOutQuad(1.0f / 6.0f), 1e-4f);
    steps.clear();
    int completed = 0;
    owner.StartRoutine(engine::GameTween(0.0f, [&](float t) { steps.push_back(t); }, engine::EaseOutBack, [&] { ++completed; }));
    // No frame has run since the start, so both values come from StartRoutine itself and the
    // half-done first tween adds nothing to the cleared list.
    EXPECT_EQ(steps, (std::vector<float>{engine::EaseOutBack(0.0f), 1.0f}));
    EXPECT_EQ(completed, 1);
}

}  // namespace
