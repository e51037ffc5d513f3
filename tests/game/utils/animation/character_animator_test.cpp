// The state reports of a character look and the facade the mini-games drive it through.
#include "game/meta/character_looks.h"
#include "game/utils/animation/character_animation_state_event.h"
#include "game/utils/animation/character_animator_controller.h"

#include "engine/anim/state_machine.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Game::Animation::AnimationClipKey;
using Game::Animation::BaseAnimationController;
using Game::Animation::CharacterAnimationStateEvent;
using Game::Animation::CharacterAnimatorController;
using Type = Game::Animation::AnimationStateEvent::TypesOfEvent;

struct Report {
    char kind;  // 's'tart, 'c'ustom, 'e'xit
    AnimationClipKey clip;
    bool operator==(const Report&) const = default;
};

// A machine with one reporting state "S" (1 s) and a plain "Other", a controller recording reports.
class StateReports : public ::testing::Test {
protected:
    // Tests enter "S" themselves, so "Other" is there as the state to rest in and to leave to. A
    // second call builds another node and points machine at it; the earlier node stays in the
    // scene.
    void Build(Type type, float at, bool withController = true) {
        auto g = std::make_shared<engine::StateGraph>();
        g->AddState({.name = "Other"});
        // The behaviour is given as a factory, and type and at are captured by value because the
        // graph outlives this call.
        g->AddState({.name = "S", .length = 1.0f, .behaviours = {[type, at] {
                                                      return std::make_unique<CharacterAnimationStateEvent>(
                                                          AnimationClipKey::Death, type, at);
                                                  }}});
        engine::Node& node = engine::Scenes::Active().CreateNode("Look");
        machine = &node.AddComponent<engine::StateMachine>(g);
        if (withController) {
            auto& c = node.AddComponent<BaseAnimationController>();
            // Each handler stores a letter with the clip, so a test can compare kind, clip and
            // order of the reports in one go.
            subs.push_back(c.onAnimationStart.Add([this](AnimationClipKey k) { reports.push_back({'s', k}); }));
            subs.push_back(c.onAnimationCustomTime.Add([this](AnimationClipKey k) { reports.push_back({'c', k}); }));
            subs.push_back(c.onAnimationExit.Add([this](AnimationClipKey k) { reports.push_back({'e', k}); }));
        }
        app.Frame();
    }
    // Play switches inside the call: the Start test below finds its report without running a frame
    // in between.
    void Enter(const char* state) { machine->Play(engine::NameId::Of(state)); }

    // Members go in reverse order, so the subscriptions, whose handlers write to reports, are
    // dropped first and the app last.
    engine::App app{engine::AppOptions{.headless = true}};
    engine::StateMachine* machine = nullptr;
    std::vector<Report> reports;
    std::vector<engine::Subscription> subs;
};

TEST_F(StateReports, CustomPointReportsOncePerEntry) {
    Build(Type::CustomTimePosition, 0.5f);
    Enter("S");
    app.RunFrames(27);  // 0.45 s
    EXPECT_TRUE(reports.empty());
    // 27 and 6 frames at 1/60 s make 0.55 s, just past the point at 0.5 s.
    app.RunFrames(6);
    EXPECT_EQ(reports, (std::vector<Report>{{'c', AnimationClipKey::Death}}));
    // 123 frames in all are 2.05 s of a 1 s state, so the point has come round again at 1.5 s
    // without a second report.
    app.RunFrames(90);  // past a second loop: still once
    EXPECT_EQ(reports.size(), 1u);
    // Playing the state that is already active restarts it and counts as a new entry.
    Enter("S");
    app.RunFrames(33);
    EXPECT_EQ(reports.size(), 2u) << "a new entry reports again";
}

TEST_F(StateReports, EndReportsWhilePlayingExitWhenLeft) {
    Build(Type::End, 0.8f);
    Enter("S");
    // 50 frames are 0.83 s, past the end point at 0.8 s but short of the 1 s length. The report
    // arrives through onAnimationExit, the same event that the Exit type uses.
    app.RunFrames(50);
    ASSERT_EQ(reports, (std::vector<Report>{{'e', AnimationClipKey::Death}}));
    EXPECT_TRUE(machine->IsInState(engine::NameId::Of("S"))) << "the end point comes while the state plays";
    Enter("Other");
    EXPECT_EQ(reports.size(), 1u) << "leaving adds nothing";
}

TEST_F(StateReports, ExitReportsWhenLeftAndResetsSpeed) {
    Build(Type::Exit, 0.0f);
    Enter("S");
    machine->SetSpeed(2.5f);
    // 30 frames at speed 2.5 cover 1.25 s of a 1 s state, so running past the length alone must
    // not raise the exit report.
    app.RunFrames(30);
    EXPECT_TRUE(reports.empty());
    Enter("Other");
    EXPECT_EQ(reports, (std::vector<Report>{{'e', AnimationClipKey::Death}}));
    // The speed set for this state must not carry over into the next one.
    EXPECT_FLOAT_EQ(machine->Speed(), 1.0f);
}

TEST_F(StateReports, StartReportsOnEntryAndNothingWithoutAController) {
    Build(Type::Start, 0.0f);
    Enter("S");
    EXPECT_EQ(reports, (std::vector<Report>{{'s', AnimationClipKey::Death}}));

    reports.clear();
    // The first look still exists with its controller and its subscriptions, but its start was
    // reported already. Anything recorded from here on would have to come from the new look, which
    // has no controller to report to.
    Build(Type::Start, 0.0f, /*withController=*/false);
    Enter("S");
    app.RunFrames(5);
    EXPECT_TRUE(reports.empty());
}

// A real look running the shared state machine.
class LookTest : public ::testing::Test {
protected:
    // The controller and the machine are looked up on the look's own node, not on its children. If
    // the assertion fails here, the test body is not run.
    void SetUp() override {
        engine::Node& holder = engine::Scenes::Active().CreateNode("Holder");
        look = &CreateCharacterLook(2, holder);
        animator = look->GetComponent<CharacterAnimatorController>();
        machine = look->GetComponent<engine::StateMachine>();
        ASSERT_NE(animator, nullptr);
        app.Frame();
    }
    bool In(const char* state) const { return machine->IsInState(engine::NameId::Of(state)); }
    // True only with at least one renderer, so a look that came without meshes cannot pass as
    // shown.
    bool AllShown() const {
        std::vector<engine::MeshRenderer*> renderers;
        look->GetComponentsInChildren(renderers, true);
        for (auto* r : renderers) {
            if (!r->Enabled()) {
                return false;
            }
        }
        return !renderers.empty();
    }
    // Not the opposite of AllShown(): a half-hidden look fails both, and a look without renderers
    // counts as hidden.
    bool AllHidden() const {
        std::vector<engine::MeshRenderer*> renderers;
        look->GetComponentsInChildren(renderers, true);
        for (auto* r : renderers) {
            if (r->Enabled()) {
                return false;
            }
        }
        return true;
    }

    engine::App app{engine::AppOptions{.headless = true}};
    engine::Node* look = nullptr;
    CharacterAnimatorController* animator = nullptr;
    engine::StateMachine* machine = nullptr;
};

TEST_F(LookTest, RunHitJumpFallLand) {
    EXPECT_TRUE(In("Idle"));
    animator->ToggleRunAnim(true);
    // The run and hit requests are taken up by the machine on the next frame, whereas the jump and
    // fall calls further down switch at once.
    app.Frame();
    EXPECT_TRUE(In("Run"));
    animator->PlayOnHit();
    app.Frame();
    EXPECT_TRUE(In("Hit"));
    app.RunFrames(40);
    EXPECT_TRUE(In("Run")) << "a hit goes back to running";

    bool prepared = false;
    animator->PlayJump([&] { prepared = In("Jumping"); });
    EXPECT_TRUE(prepared) << "the callback runs inside the call, after the switch";
    animator->PlayFalling();
    EXPECT_TRUE(In("Falling"));
    animator->PlayFallingEnd();
    EXPECT_TRUE(In("FallingEnd"));
    // Running is switched off while the landing plays, so the landing ends in Idle and not in Run.
    animator->ToggleRunAnim(false);
    app.RunFrames(30);
    EXPECT_TRUE(In("Idle"));
}

TEST_F(LookTest, DeathCallbackWaitsForTheDeathClipOnly) {
    int calls = 0;
    animator->ToggleRunAnim(false);
    // Death and hit are both requested before a frame runs, so the machine has two requests to
    // choose from and must take the death.
    animator->PlayDeath([&] { ++calls; });
    animator->PlayOnHit();  // the last hit asks for both
    animator->ExitAnimationEvent(AnimationClipKey::PrepareToJump);
    EXPECT_EQ(calls, 0) << "another clip's exit leaves the handler in place";
    app.Frame();
    EXPECT_TRUE(In("Death"));
    app.RunFrames(45);  // half the clip
    EXPECT_EQ(calls, 0);
    // 76 frames, about 1.27 s, have passed since the request, enough for the death's exit report.
    app.RunFrames(30);
    EXPECT_EQ(calls, 1);
    // A repeated exit finds no handler: it removed itself after its one call, so a later death
    // cannot run an old callback.
    animator->ExitAnimationEvent(AnimationClipKey::Death);
    EXPECT_EQ(calls, 1) << "once";
    EXPECT_EQ(animator->onAnimationExit.HandlerCount(), 0u);

    // A hit request left pending through the death would pull the machine out of Run here.
    animator->ToggleRunAnim(true);  // a revive
    app.RunFrames(2);
    EXPECT_TRUE(In("Run")) << "and the hit asked with the death does not flinch afterwards";
}

TEST_F(LookTest, BlinkingAlwaysEndsShownAndOnlyOneBlinkerRuns) {
    animator->ToggleInvincibilityEffect(true);
    EXPECT_TRUE(AllHidden()) << "the first flip is at once";
    // A flip comes every 0.1 s, which is six frames. These counts stop the blinking in hidden and
    // in shown phases and close to a flip; each stop must leave the renderers shown.
    for (int frames : {1, 6, 7, 13}) {
        app.RunFrames(static_cast<std::uint64_t>(frames));
        animator->ToggleInvincibilityEffect(false);
        EXPECT_TRUE(AllShown()) << "stopped after " << frames << " frames";
        animator->ToggleInvincibilityEffect(true);
    }
    // A second start while blinking replaces the first; one blinker flips every 0.1 s.
    app.RunFrames(3);
    animator->ToggleInvincibilityEffect(true);
    int flips = 0;
    bool shown = AllShown();
    // 60 frames are one second, so one blinker gives about 10 flips. A second one left running,
    // started three frames off the first, would give about 20.
    for (int i = 0; i < 60; ++i) {
        app.Frame();
        if (AllShown() != shown) {
            ++flips;
            shown = !shown;
        }
    }
    EXPECT_GE(flips, 9);
    EXPECT_LE(flips, 11);
    animator->ToggleInvincibilityEffect(false);
    app.RunFrames(13);
    EXPECT_TRUE(AllShown()) << "no blinker left running";
}

}  // namespace
