// Show animations: the scale curve over unscaled time, restarts, a missing animation, and the
// element's own scale coming back at the end.
#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ConfigData::UiAnimationConfig::UiScaleAnimation;
using UI::UIAnimationsTools::UiAnimatorController;

// 0 -> 2 in a straight line over 9.5 frames of the headless clock (off a frame boundary, so the
// last sampled frame is 9 whatever the rounding).
constexpr float kFrames = 9.5f;
// The curve runs from 0 to 2 while its own time goes from 0 to 1; the second argument stretches
// that over 9.5 / 60, about 0.158 s.
std::shared_ptr<const UiScaleAnimation> Ramp() {
    return std::make_shared<const UiScaleAnimation>(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f), kFrames / 60.0f);
}
// The ramp's value after `frames` frames.
float RampAt(int frames) { return 2.0f * static_cast<float>(frames) / kFrames; }

class UiAnimationTest : public ::testing::Test {
protected:
    // The animation may be null, which the first test relies on. With animateShow set, playing
    // starts as soon as the component is added.
    UiAnimatorController& Animated(std::shared_ptr<const UiScaleAnimation> animation, bool animateShow = false) {
        engine::Node& node = engine::Scenes::Active().CreateNode("Element");
        return node.AddComponent<UiAnimatorController>(std::move(animation), animateShow);
    }
    // Reads x alone to stand for the whole scale.
    static float ScaleOf(const UiAnimatorController& animator) { return animator.GetNode().LocalScale().x; }

    engine::App app{engine::AppOptions{.headless = true}};
};

// Neither direction may call its end action, so callers cannot rely on it to continue when no
// animation is set.
TEST_F(UiAnimationTest, WithoutAnAnimationNothingPlaysAndTheEndActionIsNeverCalled) {
    UiAnimatorController& animator = Animated(nullptr, true);
    int completions = 0;
    animator.Play([&] { ++completions; });
    animator.PlayInverse([&] { ++completions; });
    app.RunFrames(30);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(ScaleOf(animator), 1.0f);
}

TEST_F(UiAnimationTest, RunsInUnscaledTimeWhileTheGameIsFrozen) {
    UiAnimatorController& animator = Animated(Ramp());
    int completions = 0;
    // With scaled time the animation would stay at its first sample for ever.
    engine::Time::SetTimeScale(0.0f);
    animator.Play([&] { ++completions; });
    EXPECT_FLOAT_EQ(ScaleOf(animator), 0.0f) << "the first step samples t = 0";
    app.RunFrames(5);
    EXPECT_NEAR(ScaleOf(animator), RampAt(5), 1e-4f);
    // Nine frames make 0.15 s, still short of 0.158 s. The tenth passes the end and completes
    // without taking another sample, so the scale stays at 18 / 9.5, about 1.895, and never
    // reaches 2.
    app.RunFrames(4);
    EXPECT_EQ(completions, 0) << "ends once the elapsed time passes the duration";
    app.RunFrames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(ScaleOf(animator), RampAt(9), 1e-4f) << "keeps its last sample";
}

TEST_F(UiAnimationTest, BackwardsSamplesTheCurveFromItsEnd) {
    UiAnimatorController& animator = Animated(Ramp());
    animator.PlayInverse();
    EXPECT_FLOAT_EQ(ScaleOf(animator), 2.0f);
    app.RunFrames(5);
    // Five frames in, the ramp is at about 1.053, so the backward play shows about 0.947.
    EXPECT_NEAR(ScaleOf(animator), 2.0f - RampAt(5), 1e-4f);
}

TEST_F(UiAnimationTest, ARestartSnapsToTheLastFrameAndStartsFromThere) {
    UiAnimatorController& animator = Animated(Ramp());
    int firstCompletions = 0;
    animator.Play([&] { ++firstCompletions; });
    app.RunFrames(3);
    animator.Play();
    // SetLastFrame put it at 2; the new play multiplies that by the curve.
    app.RunFrames(5);
    EXPECT_NEAR(ScaleOf(animator), 2.0f * RampAt(5), 1e-4f);
    // Long enough for both plays to have ended, so an end action left over from the first one
    // would have shown up by now.
    app.RunFrames(20);
    EXPECT_EQ(firstCompletions, 0) << "the stopped play never completes";
    EXPECT_NEAR(ScaleOf(animator), 2.0f * RampAt(9), 1e-4f);
}

TEST_F(UiAnimationTest, TheShowAnimationPlaysOnEachActivationAndEndsAtTheElementsOwnScale) {
    auto popIn = UiScaleAnimation::PopIn();
    UiAnimatorController& animator = Animated(popIn, true);
    // No frame has run yet, so the small scale comes from the first sample, taken on activation.
    EXPECT_LT(ScaleOf(animator), 1.0f) << "starts small";
    app.RunFrames(30);
    EXPECT_FLOAT_EQ(ScaleOf(animator), 1.0f);

    animator.GetNode().SetActive(false);
    animator.GetNode().SetActive(true);
    EXPECT_LT(ScaleOf(animator), 1.0f) << "plays again when shown again";
    animator.GetNode().SetActive(false);  // hidden half-way
    // A play multiplies the scale it starts from, so a half-way value left behind would make the
    // element smaller at its next showing.
    EXPECT_FLOAT_EQ(ScaleOf(animator), 1.0f) << "not left half-scaled";
}

}  // namespace
