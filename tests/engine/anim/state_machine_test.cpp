// State machines: transitions on float, int and trigger parameters, exit times, direct entry,
// behaviour callbacks and their order, playback speed, and misuse, stepped frame by frame.
#include "engine/anim/state_graph.h"
#include "engine/anim/state_machine.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Compare;
using engine::NameId;
using engine::StateGraph;
using engine::StateInfo;
using engine::StateMachine;

// Logs "<state> enter|exit" and, once per entry, "<state> past <mark>" when the normalised time
// passes its mark: what a clip-event behaviour does.
class Recorder final : public engine::StateBehaviour {
public:
    // The log is held by reference, so the entries of all the recorders land in one list in the
    // order of the calls. It has to outlive them.
    Recorder(std::vector<std::string>& log, float mark) : _log(log), _mark(mark) {}
    void OnEnter(StateMachine&, const StateInfo& s) override {
        _log.push_back(s.state.Name() + " enter");
        // Cleared on entry and not on exit, so that entering the same state again also re-arms the
        // report.
        _fired = false;
    }
    void OnUpdate(StateMachine&, const StateInfo& s) override {
        // Normalised time keeps growing past 1 in a looping state, so without the flag the line
        // would be logged again on every update after the mark. The comparison is strict: a time
        // equal to the mark does not count yet.
        if (!_fired && s.normalizedTime > _mark) {
            _fired = true;
            _log.push_back(fmt::format("{} past {}", s.state.Name(), _mark));
        }
    }
    void OnExit(StateMachine& m, const StateInfo& s) override {
        _log.push_back(s.state.Name() + " exit");
        // Leaving a recorded state resets the playback speed. A test that wants another speed
        // therefore has to set it after the change of state.
        m.SetSpeed(1.0f);
    }

private:
    std::vector<std::string>& _log;
    float _mark;
    bool _fired = false;
};

// Each test gets a fresh App, log and machine. The members are initialised from top to bottom and
// the order matters: the machine at the end needs the App's active scene, and the graph's
// recorders write to the log.
class StateMachineTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
    std::vector<std::string> log;
    const NameId move = NameId::Of("Move");
    const NameId lives = NameId::Of("Lives");
    const NameId onHit = NameId::Of("OnHit");
    const NameId idle = NameId::Of("Idle");
    const NameId run = NameId::Of("Run");
    const NameId hit = NameId::Of("Hit");
    const NameId dead = NameId::Of("Dead");
    const NameId jumping = NameId::Of("Jumping");

    // Idle <-> Run on Move; any -> Hit on OnHit, back to Idle at its end; Lives == 0 -> Dead.
    std::shared_ptr<StateGraph> MakeGraph() {
        auto g = std::make_shared<StateGraph>();
        g->AddFloat("Move");
        // Starts at 3 because a start of 0 would meet the Lives == 0 condition and send the
        // machine to Dead at once.
        g->AddInt("Lives", 3);
        g->AddTrigger("OnHit");
        // The outer call fixes the mark and returns a factory, and the factory makes a new
        // Recorder whenever it is called. The mark is captured by value because the factory
        // outlives the outer call.
        auto recorder = [this](float mark) { return [this, mark] { return std::make_unique<Recorder>(log, mark); }; };
        // Added first, which makes it the state the machine starts in.
        g->AddState({.name = "Idle", .length = 1.0f, .behaviours = {recorder(0.5f)}});
        g->AddState({.name = "Run", .length = 0.5f, .behaviours = {recorder(0.5f)}});
        g->AddState({.name = "Hit", .length = 0.4f, .loop = false, .behaviours = {recorder(0.5f)}});
        // Has no recorder, so entering or leaving it adds nothing to the log.
        g->AddState({.name = "Dead", .length = 1.0f, .loop = false});
        g->AddState({.name = "Jumping", .length = 0.6f, .loop = false, .behaviours = {recorder(0.5f)}});
        g->AddTransition({.from = "Idle", .to = "Run", .conditions = {{"Move", Compare::Greater, 0.5f}}});
        g->AddTransition({.from = "Run", .to = "Idle", .conditions = {{"Move", Compare::Less, 0.5f}}});
        // With no condition, the exit time alone triggers this one: the state is left when its
        // normalised time reaches 1, after 0.4 s.
        g->AddTransition({.from = "Hit", .to = "Idle", .exitTime = 1.0f});
        // A transition without a `from` applies in whatever state the machine is, as does the next
        // one.
        g->AddTransition({.to = "Dead", .conditions = {{"Lives", Compare::Equals, 0}}});
        g->AddTransition({.to = "Hit", .conditions = {{"OnHit", Compare::Set}}});
        return g;
    }
    StateMachine& machine = engine::Scenes::Active().CreateNode("Look").AddComponent<StateMachine>(MakeGraph());

    // Hands over the entries and leaves the log empty, so that the next check sees just what
    // happened since this call.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

TEST_F(StateMachineTest, StartsInTheFirstStateAndFollowsAFloat) {
    app.Frame();
    EXPECT_TRUE(machine.IsInState(idle));
    EXPECT_EQ(Take(), (Log{"Idle enter"}));
    // Setting a parameter does not change the state by itself; the condition is tested in the next
    // frame's update. The log then shows the old state's exit before the new one's enter.
    machine.SetFloat(move, 1.0f);
    app.Frame();
    EXPECT_TRUE(machine.IsInState(run));
    EXPECT_EQ(Take(), (Log{"Idle exit", "Run enter"}));
    machine.SetFloat(move, 0.0f);
    app.Frame();
    EXPECT_TRUE(machine.IsInState(idle));
}

TEST_F(StateMachineTest, ATriggerIsConsumedOnceAndTheStateLeavesAtItsExitTime) {
    app.Frame();
    Take();
    machine.SetTrigger(onHit);
    machine.SetTrigger(onHit);  // twice before an update: still one hit
    app.Frame();
    EXPECT_TRUE(machine.IsInState(hit));
    EXPECT_FALSE(machine.IsTriggerSet(onHit)) << "consumed by the transition";
    // 0.4 s at 1/60 s per frame: normalised time reaches 1 on the 24th frame after entry.
    int frames = 0;
    // The bound of 100 frames makes a state that is not left fail the count below instead of
    // hanging the test.
    while (machine.IsInState(hit) && frames < 100) {
        app.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_TRUE(machine.IsInState(idle)) << "not back into Hit: the trigger was used";
    EXPECT_EQ(Take(), (Log{"Idle exit", "Hit enter", "Hit past 0.5", "Hit exit", "Idle enter"}));
}

TEST_F(StateMachineTest, BehavioursReportAPointOncePerEntry) {
    app.Frame();
    machine.SetFloat(move, 1.0f);
    // Run is entered in the first of these frames, and the other 39 take it to about 0.65 s / 0.5
    // s = 1.3: past the mark, round the loop once, and still one report.
    app.RunFrames(40);  // Run is 0.5 s: past its half once, then looping on
    EXPECT_EQ(Take(), (Log{"Idle enter", "Idle exit", "Run enter", "Run past 0.5"}));
    EXPECT_GT(machine.NormalizedTime(), 1.0f) << "normalised time goes on growing as the state loops";
    machine.Play(run);  // entering again re-arms the report
    EXPECT_FLOAT_EQ(machine.NormalizedTime(), 0.0f);
    // 16 frames are 0.267 s, or 0.533 of the 0.5 s state. That is one frame more than the 15 that
    // bring it to the mark of 0.5 itself.
    app.RunFrames(16);
    EXPECT_EQ(Take(), (Log{"Run exit", "Run enter", "Run past 0.5"}));
}

TEST_F(StateMachineTest, PlayEntersAStateAtOnceInsideTheCall) {
    app.Frame();
    Take();
    machine.Play(jumping);
    // Has to come after Play: leaving Idle runs its recorder's exit, which sets the speed back to
    // 1 and would undo an earlier call.
    machine.SetSpeed(2.0f);
    EXPECT_TRUE(machine.IsInState(jumping));
    EXPECT_EQ(Take(), (Log{"Idle exit", "Jumping enter"}));
    app.RunFrames(10);  // 1/6 s at speed 2 = 0.33 s of a 0.6 s state
    // With the numbers: 0.1667 s * 2 / 0.6 s = 0.556, which is also past the recorder's mark of
    // 0.5.
    EXPECT_NEAR(machine.NormalizedTime(), (10.0f / 60.0f) * 2.0f / 0.6f, 1e-4f);
    EXPECT_EQ(Take(), (Log{"Jumping past 0.5"}));
    machine.Play(idle);
    EXPECT_FLOAT_EQ(machine.Speed(), 1.0f) << "the exit behaviour put the speed back";
    engine::Time::SetTimeScale(0.0f);
    app.RunFrames(10);
    EXPECT_FLOAT_EQ(machine.NormalizedTime(), 0.0f) << "game time: frozen with the time scale";
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(StateMachineTest, IntConditionsAndFromAnyTransitions) {
    app.Frame();
    // 1 is a change from 3 but does not equal 0, so the condition is not met and Idle stays.
    machine.SetInt(lives, 1);
    app.Frame();
    EXPECT_TRUE(machine.IsInState(idle));
    machine.SetInt(lives, 0);
    app.Frame();
    EXPECT_TRUE(machine.IsInState(dead));
    app.RunFrames(5);
    EXPECT_TRUE(machine.IsInState(dead)) << "a from-any transition does not re-enter its own target";
    EXPECT_EQ(machine.GetInt(lives), 0);
}

// A behaviour that jumps to another state from its own enter: the change finishes first.
class Redirect final : public engine::StateBehaviour {
public:
    void OnEnter(StateMachine& m, const StateInfo&) override { m.Play(NameId::Of("B")); }
};

TEST(StateMachineRedirect, PlayFromACallbackWaitsForTheChangeToFinish) {
    engine::App app{engine::AppOptions{.headless = true}};
    auto g = std::make_shared<StateGraph>();
    g->AddState({.name = "A"});
    g->AddState({.name = "B"});
    g->AddState({.name = "Loop", .behaviours = {[] { return std::make_unique<Redirect>(); }}});
    auto& m = engine::Scenes::Active().CreateNode("M").AddComponent<StateMachine>(g);
    app.Frame();
    // Entering Loop runs its Redirect, which asks for B while the change to Loop is still under
    // way. No frame runs before the check, so the second change has to be done by the time this
    // call returns.
    m.Play(NameId::Of("Loop"));
    EXPECT_TRUE(m.IsInState(NameId::Of("B")));
}

TEST_F(StateMachineTest, UnknownNamesWarnAndChangeNothing) {
    app.Frame();
    // Created after the first frame, so that the count below covers the three calls that follow
    // and nothing from the start-up.
    const engine::log::Capture capture;
    machine.SetFloat(NameId::Of("Nope"), 1.0f);
    // The name exists but belongs to another kind of parameter. This must warn like an unknown
    // name and leave the float at 0.
    machine.SetTrigger(move);  // a float, not a trigger
    machine.Play(NameId::Of("Nowhere"));
    EXPECT_TRUE(machine.IsInState(idle));
    EXPECT_FLOAT_EQ(machine.GetFloat(move), 0.0f);
    EXPECT_EQ(capture.Count("[Anim]", engine::log::Level::Warning), 3u);
}

TEST(StateGraphBuild, MisuseThrows) {
    // Every case starts from a new graph that already has the float F, the trigger T and the state
    // S, so one case's failed call cannot influence the next.
    auto build = [](auto&& f) {
        StateGraph g;
        g.AddFloat("F");
        g.AddTrigger("T");
        g.AddState({.name = "S"});
        f(g);
    };
    using engine::TransitionDef;
    EXPECT_THROW(build([](StateGraph& g) { g.AddFloat("F"); }), std::invalid_argument);
    EXPECT_THROW(build([](StateGraph& g) { g.AddState({.name = "S"}); }), std::invalid_argument);
    // Normalised time is the time divided by the length, so a length of zero has no meaning.
    EXPECT_THROW(build([](StateGraph& g) { g.AddState({.name = "Z", .length = 0}); }), std::invalid_argument);
    EXPECT_THROW(build([](StateGraph& g) { g.AddTransition({.from = "S", .to = "X", .exitTime = 1}); }), std::invalid_argument);
    // With neither a condition nor an exit time, nothing would say when to take the transition.
    EXPECT_THROW(build([](StateGraph& g) { g.AddTransition({.to = "S"}); }), std::invalid_argument);
    EXPECT_THROW(build([](StateGraph& g) { g.AddTransition({.to = "S", .conditions = {{"G", Compare::Set}}}); }), std::invalid_argument);
    // Equality is refused for a float, and in the next case an ordering comparison is refused for
    // a trigger, which is just set or not set.
    EXPECT_THROW(build([](StateGraph& g) { g.AddTransition({.to = "S", .conditions = {{"F", Compare::Equals, 1}}}); }),
                 std::invalid_argument);
    EXPECT_THROW(build([](StateGraph& g) { g.AddTransition({.to = "S", .conditions = {{"T", Compare::Greater}}}); }),
                 std::invalid_argument);
    // An empty graph has no first state for the machine to start in.
    EXPECT_THROW(StateMachine(std::make_shared<StateGraph>()), std::invalid_argument);
}

}  // namespace
