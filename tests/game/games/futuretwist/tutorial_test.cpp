// The tutorial: which taps turn the track at each step, the restart volume, its points and its end.
#include "twist_rig.h"

#include "engine/core/time.h"
#include "game/ui/tap_input.h"

namespace twist_test {
namespace {

constexpr float kStartOffset = 10.0f;

class TutorialTest : public TwistRig {
protected:
    void BuildTutorial() {
        SetTutorialPassed(false);
        Build({}, true, [&](engine::Scene& scene) {
            blocker = &scene.CreateNode("InputBlocker");
            blocker->SetActive(false);
            tutorial = &scene.CreateNode("Tutorial")
                            .AddComponent<TutorialManager>(TutorialManager::Def{.tutorialStartOffset = kStartOffset,
                                                                                .tutorialObjectives = {1, 1, 1, 1, 1, 1}},
                                                           nullptr, std::vector<ChunkController*>{}, blocker);
            Node& card = scene.CreateNode("PromptCard");
            card.SetActive(false);
            prompt = &scene.CreateNode("Prompt").AddComponent<TwistPrompt>(TwistPrompt::Refs{
                .tutorial = tutorial, .generator = generator, .runner = runner, .shield = blocker, .card = &card});
        });
        ASSERT_TRUE(app.RunUntil([&] { return hub->GameStarted(); }, 120));
        runner->StopRun();
        chunk = &PlaceChunk(30.0f);
    }
    // Puts the runner where `index` steps (1 or more) are reached; each freezes the game until completed.
    void Reach(int index) {
        runner->GetNode().SetWorldPosition({0, 1, kStartOffset + static_cast<float>(index) + 0.5f});
        app.Frame();
        ASSERT_EQ(tutorial->GetIndex(), index);
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        tutorial->TutorialObjectiveComplete();
    }
    // Taps once and tells whether the track turned; lets the turn finish.
    bool Tap() {
        hub->RotateAllPlatforms();
        const bool turned = chunk->Rotating();
        app.RunUntil([&] { return !chunk->Rotating(); }, 120);
        return turned;
    }

    Node* blocker = nullptr;
    TwistPrompt* prompt = nullptr;
    ChunkController* chunk = nullptr;
};

TEST_F(TutorialTest, EachStepAllowsItsOwnTaps) {
    struct Step {
        int index;
        std::vector<bool> turns;  // what each tap at this step does
        std::int64_t scoreAfter;
    };
    const Step steps[] = {
        {1, {true, true}, 0},          // every tap turns once
        {2, {false, false}, 1},        // nothing left to turn with; completing step 2 gave a point
        {3, {false, true, false}, 2},  // the first tap arms one turn, the next uses it (and scores)
        {4, {false}, 2},
        {5, {false, true, true}, 4},  // the first tap allows a hundred
    };
    BuildTutorial();
    for (const Step& step : steps) {
        Reach(step.index);
        if (step.index == 3 || step.index == 5) {
            tutorial->ActivateInputBlocker();
        }
        for (std::size_t t = 0; t < step.turns.size(); ++t) {
            EXPECT_EQ(Tap(), step.turns[t]) << "step " << step.index << " tap " << t;
        }
        EXPECT_EQ(score->ScoreCount(), step.scoreAfter) << "step " << step.index;
        if (step.index == 3 || step.index == 5) {
            EXPECT_FALSE(blocker->ActiveSelf()) << "the shield lifts shortly after the arming tap";
        }
    }
    EXPECT_GT(hub->RotateCounter(), 90.0f);
}

TEST_F(TutorialTest, AfterAStepThatTeachesTwistingAPromptSaysWhatTheNextTapDoesUntilATwistSetsTheRunnerOff) {
    // A new App has seen no touch: a desktop's wording.
    BuildTutorial();
    Reach(1);
    Reach(2);
    Reach(3);
    tutorial->ActivateInputBlocker();  // as the scene does when step 3 is completed
    app.Frame();
    EXPECT_EQ(prompt->ShownPhrase(), EPhrase::FutureTwistGetReady);
    EXPECT_FALSE(Tap()) << "the first tap only readies the step";
    app.RunFrames(30);
    ASSERT_FALSE(blocker->ActiveSelf());
    EXPECT_EQ(prompt->ShownPhrase(), EPhrase::FutureTwistTwistNowDesktop) << "the shield is gone, the prompt is not";
    app.RunFrames(60 * 10);
    EXPECT_EQ(prompt->ShownPhrase(), EPhrase::FutureTwistTwistNowDesktop) << "however long the player waits";

    hub->RotateAllPlatforms();
    ASSERT_TRUE(app.RunUntil([&] { return !chunk->Rotating(); }, 120));
    app.Frame();
    EXPECT_NE(prompt->ShownPhrase(), EPhrase::None) << "a twist that leaves the runner standing is not the end";
    runner->Run();
    app.Frame();
    EXPECT_EQ(prompt->ShownPhrase(), EPhrase::None) << "done: a twist set the runner off";
}

TEST_F(TutorialTest, TheRestartVolumePutsEverythingBackAndTheChunksAMomentLater) {
    BuildTutorial();
    Reach(1);
    Tap();
    Reach(2);
    EXPECT_EQ(score->ScoreCount(), 1);
    runner->Run();
    app.RunFrames(5);  // short of the next step
    ASSERT_GT(distance->TotalDistance(), 0.0f);

    auto& restart = engine::Scenes::Active().CreateNode("Restart").AddComponent<TutorialCollider>();
    restart.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(tutorial->GetIndex(), 0);
    EXPECT_EQ(score->ScoreCount(), 0);
    EXPECT_EQ(distance->TotalDistance(), 0.0f);
    EXPECT_EQ(runner->GetNode().WorldPosition(), glm::vec3(0, 1, 2));
    EXPECT_TRUE(runner->CanRun()) << "its run state is left alone";
    EXPECT_NE(chunk->GetNode().LocalRotation(), glm::quat(1, 0, 0, 0)) << "not yet";
    app.RunFrames(8);
    EXPECT_EQ(chunk->GetNode().LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(hub->RotateCounter(), 0.0f);
}

TEST_F(TutorialTest, TheEndDropsTutorialPointsStartsTheTrackAndIsRemembered) {
    BuildTutorial();
    Reach(1);
    Reach(2);
    Reach(3);
    Tap();
    Tap();
    ASSERT_EQ(score->ScoreCount(), 2);
    EXPECT_FALSE(generator->IsBuilding());
    tutorial->EndTutorial();
    EXPECT_EQ(score->ScoreCount(), 0);
    EXPECT_TRUE(generator->IsBuilding());
    EXPECT_FALSE(tutorial->GetNode().ActiveSelf());
    EXPECT_EQ(engine::Prefs::GetInt(Constants::TUTORIAL_PASSED), 1);
    engine::Scenes::Load("Empty");
    app.Frame();
    EXPECT_EQ(PlayerSavesResource::PlayerData::GetHighScore(EMiniGame::FutureTwist, 0), 0) << "tutorial points are no best score";
    EXPECT_TRUE(TutorialManager::IsTutorialPassed());
}

TEST_F(TutorialTest, APassedTutorialIsSkippedAndTheTrackStartsAfterASecond) {
    SetTutorialPassed(true);
    Node* handPlaced = nullptr;
    Build({}, true, [&](engine::Scene& scene) {
        handPlaced = &OneBlockChunk(scene.CreateNode("Hand"));
        handPlaced->SetActive(false);
        tutorial = &scene.CreateNode("Tutorial")
                        .AddComponent<TutorialManager>(TutorialManager::Def{.tutorialObjectives = {1, 1}}, nullptr,
                                                       std::vector<ChunkController*>{handPlaced->GetComponent<ChunkController>()},
                                                       nullptr);
    });
    EXPECT_FALSE(tutorial->GetNode().ActiveSelf());
    EXPECT_EQ(handPlaced->GetComponent<ChunkController>(), nullptr) << "its chunk behaviour is gone";
    EXPECT_FALSE(handPlaced->ActiveSelf()) << "and the chunk stays as authored";
    // The track is laid from the first frame (chunks 2 long up to 6 ahead of the runner at z 2), but
    // it grows with the run only once the run starts.
    EXPECT_EQ(ActiveCount(*chunkSet), 4);
    EXPECT_FALSE(generator->IsBuilding());
    app.RunFrames(61);
    EXPECT_TRUE(generator->IsBuilding());
}

}  // namespace
}  // namespace twist_test
