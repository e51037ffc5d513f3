/*
 * Checks a delayed-call helper and the event raised when the game is paused or closed. Each test
 * builds its own headless app and steps it by frames, so delays are counted in frames rather than
 * waited for. The delayed calls depend on a component that must outlive scene loads and stay
 * single even when each scene creates one.
 */
#include "engine/core/app.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/startup/application_quit_utility.h"
#include "game/startup/async_processor.h"

#include <gtest/gtest.h>

namespace {

using engine::App;
using engine::AppOptions;

TEST(AsyncProcessorTest, RunsAfterTheDelayInGameTimeAndWaitsWhileFrozen) {
    App app(AppOptions{.headless = true});
    int runs = 0;
    AsyncProcessor::Invoke([&] { ++runs; }, 0.5f);
    AsyncProcessor::Invoke(nullptr, 0.1f);  // a missing action waits and does nothing
    engine::Time::SetTimeScale(0);
    app.RunFrames(60);
    EXPECT_EQ(runs, 0);
    engine::Time::SetTimeScale(1);
    // Headless frames advance game time by 1/60 s, so 0.5 s needs 30 of them: after 29 the action
    // is still waiting, and the next frame runs it.
    app.RunFrames(29);
    EXPECT_EQ(runs, 0);
    app.Frame();
    EXPECT_EQ(runs, 1);
    app.RunFrames(60);
    EXPECT_EQ(runs, 1) << "once";
}

TEST(AsyncProcessorTest, SurvivesSceneLoadsAndKeepsOneInstance) {
    App app(AppOptions{.headless = true});
    engine::Scenes::Register("A", 0, [](engine::Scene& s) { s.CreateNode("AsyncProcessor").AddComponent<AsyncProcessor>(); });
    engine::Scenes::Register("B", 1, [](engine::Scene& s) { s.CreateNode("AsyncProcessor").AddComponent<AsyncProcessor>(); });
    app.LoadFirstScene();
    int runs = 0;
    AsyncProcessor::Invoke([&] { ++runs; }, 0.25f);
    engine::Scenes::Load("B");
    // The 0.25 s delay is 15 frames, so 20 leaves some to spare.
    app.RunFrames(20);
    EXPECT_EQ(runs, 1) << "the delayed call outlives the scene that scheduled it";
    EXPECT_EQ(engine::Scenes::Active().Find("AsyncProcessor"), nullptr) << "the second instance destroyed itself";
}

TEST(ApplicationQuitUtilityTest, RaisesOnPauseAndOnQuitButNotOnResume) {
    App app(AppOptions{.headless = true, .frames = 2});
    int raised = 0;
    const engine::Subscription sub = ApplicationQuitUtility::OnApplicationQuitEvent().Add([&] { ++raised; });
    EXPECT_NE(engine::Scenes::FindNode("ApplicationQuitGO"), nullptr);
    app.Frame();
    app.SetApplicationPaused(true);
    EXPECT_EQ(raised, 1);
    app.SetApplicationPaused(false);
    EXPECT_EQ(raised, 1);
    // The limit of two frames lets Run() return by itself, and ending the run raises the event a
    // second time.
    app.Run();
    EXPECT_EQ(raised, 2);
}

}  // namespace
