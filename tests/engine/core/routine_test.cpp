// Routines: where in the frame they resume, game time against real time, nesting, stopping and the
// failure boundary.
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::App;
using engine::AppOptions;
using engine::Routine;
namespace Wait = engine::Wait;

// Records its frame callbacks in the same log that the routines write to, so one list shows how
// the two interleave.
class Host : public engine::Component {
public:
    std::vector<std::string> log;
    void FixedUpdate() override { log.push_back("FixedUpdate"); }
    void Update() override { log.push_back("Update"); }
    void LateUpdate() override { log.push_back("LateUpdate"); }
};

class RoutineTest : public ::testing::Test {
protected:
    App app{AppOptions{.headless = true}};
    // Built after `app`, whose active scene it needs. The reference is only good while the node
    // lives.
    Host& host = engine::Scenes::Active().CreateNode("Host").AddComponent<Host>();
};

TEST_F(RoutineTest, ResumePointsFollowTheFrameOrder) {
    app.RunFrames(2);  // past Start, with the fixed-step accumulator primed
    host.log.clear();
    // The host comes in as a parameter because parameters are copied into the coroutine frame,
    // while a lambda's captures stay in the lambda object.
    auto routine = [](Host& h) -> Routine {
        h.log.push_back("started");
        co_await Wait::FixedStep();
        h.log.push_back("after fixed step");
        co_await Wait::NextFrame();
        h.log.push_back("next frame");
        co_await Wait::EndOfFrame();
        h.log.push_back("end of frame");
    };
    host.StartRoutine(routine(host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"started"})) << "a routine runs at once up to its first wait";
    host.log.clear();
    app.Frame();  // 3rd frame: 0.05 s accrued, so one fixed step
    app.Frame();
    // A frame wait begun in a fixed step is due in the next frame, after its updates.
    EXPECT_EQ(host.log, (std::vector<std::string>{"FixedUpdate", "after fixed step", "Update", "LateUpdate", "FixedUpdate",
                                                  "Update", "next frame", "LateUpdate", "end of frame"}));
}

TEST_F(RoutineTest, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeWaits) {
    bool game = false;
    bool real = false;
    auto waitGame = [](bool& done) -> Routine {
        co_await Wait::Seconds(1.0);
        done = true;
    };
    auto waitReal = [](bool& done) -> Routine {
        co_await Wait::RealSeconds(1.0);
        done = true;
    };
    host.StartRoutine(waitGame(game));
    host.StartRoutine(waitReal(real));
    engine::Time::SetTimeScale(0);
    // 120 frames of 1/60 s are 2 s of real time, well past the 1 s wait, while game time does not
    // move.
    app.RunFrames(120);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    EXPECT_EQ(engine::Time::GameTime(), 0.0);
    engine::Time::SetTimeScale(1);
    // 59 frames fall one short of a second, so the two checks pin the resumption to the 60th.
    app.RunFrames(59);
    EXPECT_FALSE(game);
    app.Frame();
    EXPECT_TRUE(game) << "60 frames of 1/60 s make one second of game time";
}

TEST_F(RoutineTest, TimeScaleZeroFreezesFixedSteps) {
    app.RunFrames(2);
    // Drops the fixed steps of the two warm-up frames, so the count below covers the frozen frames
    // alone.
    host.log.clear();
    engine::Time::SetTimeScale(0);
    app.RunFrames(10);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "FixedUpdate"), 0);
    EXPECT_EQ(engine::Time::DeltaTime(), 0.0f);
    // Real time still advances, which shows that the zero delta comes from the scale and not from
    // a stalled loop.
    EXPECT_GT(engine::Time::UnscaledDeltaTime(), 0.0f);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndAndItsErrorReachesTheParent) {
    std::vector<std::string> trace;
    auto child = [](std::vector<std::string>& t) -> Routine {
        t.push_back("child");
        co_await Wait::NextFrame();
        throw std::runtime_error("child failed");
    };
    // `child` is captured by reference and read through the lambda object, so both lambdas must
    // outlive the routine.
    auto parent = [&child](std::vector<std::string>& t) -> Routine {
        try {
            // The child runs to its first wait inside this expression. Its later throw comes out
            // here, in the parent, where it can be caught.
            co_await child(t);
        } catch (const std::exception& e) {
            t.push_back(std::string("caught ") + e.what());
        }
        co_await Wait::NextFrame();
        t.push_back("parent done");
    };
    host.StartRoutine(parent(trace));
    // Two waits follow one another, the child's and then the parent's, so three frames are enough
    // for both.
    app.RunFrames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"child", "caught child failed", "parent done"}));
}

TEST_F(RoutineTest, AnUncaughtErrorEndsOnlyThatRoutineAndIsLoggedWithTheNode) {
    int ticks = 0;
    auto failing = []() -> Routine {
        co_await Wait::NextFrame();
        throw std::runtime_error("routine broke");
    };
    auto ticking = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await Wait::NextFrame();
        }
    };
    // Created before the routines start, so it is already listening when the error is logged.
    const engine::log::Capture capture;
    host.StartRoutine(failing());
    host.StartRoutine(ticking(ticks));
    app.RunFrames(3);
    // One tick at the start, before the first wait, plus one for each of the three frames. The
    // failing routine must not cost the other a frame.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(capture.Count("'Host'", engine::log::Level::Error), 1u);
    EXPECT_TRUE(capture.Contains("routine broke"));
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
    int ticks = 0;
    auto ticking = [](int& n) -> Routine {
        for (;;) {
            co_await Wait::NextFrame();
            ++n;
        }
    };
    host.StartRoutine(ticking(ticks));
    app.Frame();
    host.SetEnabled(false);
    app.RunFrames(3);
    // Only the frame before disabling counted; the three after it add nothing.
    EXPECT_EQ(ticks, 1);
    host.SetEnabled(true);
    // Enabling the owner does not bring the old routine back, so a new one is started. A revived
    // one would tick as well and make the final count 3 instead of 2.
    EXPECT_FALSE(host.StartRoutine(ticking(ticks)) == engine::RoutineId{});
    app.Frame();
    // `host` goes with its node, so the code below reads only the local counter.
    engine::Destroy(host.GetNode());
    app.RunFrames(3);
    EXPECT_EQ(ticks, 2);
}

TEST_F(RoutineTest, UntilGoesOnAtOnceWhenTheConditionAlreadyHolds) {
    bool flag = true;
    int steps = 0;
    auto r = [](bool& f, int& s) -> Routine {
        co_await Wait::Until([&f] { return f; });
        ++s;
        // The first wait passed without suspending, and this makes the second one hold. The
        // routine therefore stops at one step inside StartRoutine.
        f = false;
        co_await Wait::Until([&f] { return f; });
        ++s;
    };
    host.StartRoutine(r(flag, steps));
    EXPECT_EQ(steps, 1);
    app.RunFrames(5);
    EXPECT_EQ(steps, 1);
    flag = true;
    // Setting the flag wakes nothing by itself; the condition is looked at again during a frame.
    app.Frame();
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, StopRoutineEndsOneAndLeavesTheOther) {
    int a = 0;
    int b = 0;
    // Each call makes a separate coroutine with its own counter, so the two can be stopped apart.
    auto ticking = [](int& n) -> Routine {
        for (;;) {
            co_await Wait::NextFrame();
            ++n;
        }
    };
    const engine::RoutineId first = host.StartRoutine(ticking(a));
    host.StartRoutine(ticking(b));
    app.Frame();
    host.StopRoutine(first);
    app.RunFrames(2);
    // `a` saw only the frame before the stop, while `b` saw all three.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

}  // namespace
