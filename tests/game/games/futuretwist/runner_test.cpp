// The runner, its sensors and volumes, the power-up, the camera's catch, and the hub's taps,
// deaths and revive.
#include "twist_rig.h"

#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"

#include <algorithm>
#include <vector>

namespace twist_test {
namespace {

// Plays short runs frame by frame and checks what starts, stops, kills and revives the runner,
// along with its speed, taps, zones, best score and music. Each test calls Build() itself, after
// storing the tutorial flag where that matters, and the ones that need a run under way then wait
// in StartRun(). Sensors and kill volumes are driven by calling OnTriggerEnter directly, with a
// tagged collider or the player's own, so nothing has to overlap in the scene. Delayed effects are
// reached by running frames, so the frame counts belong to what is checked.
class TwistRunnerTest : public TwistRig {
protected:
    // A tagged collider standing in for what the runner's sensors touch.
    engine::Collider& Touching(ETag tag) {
        Node& node = engine::Scenes::Active().CreateNode("Touched");
        node.AddComponent<Tag>(tag);
        return node.AddComponent<engine::Collider>(engine::BoxColliderDef{.trigger = true});
    }
    // The assertion lives in a helper, so a failure here leaves only the helper; the calling test
    // carries on and will fail further down as well.
    void StartRun() {
        ASSERT_TRUE(app.RunUntil([&] { return hub->GameStarted(); }, 120));
    }
};

TEST_F(TwistRunnerTest, AnInvincibleRunnerIgnoresSensorsAndVolumes) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    Node& volumes = engine::Scenes::Active().CreateNode("Volumes");
    auto& kill = volumes.AddComponent<KillPlayerObstacle>();
    auto& sensor = runner->GetNode().AddComponent<ObstacleSensor>();
    engine::Collider& wall = Touching(ETag::ObstacleBlock);
    engine::Collider& marker = Touching(ETag::GoCheck);

    runner->DoInvincibilityEffect();
    ASSERT_TRUE(runner->IsInvincible());
    sensor.OnTriggerEnter(wall);
    kill.OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(runner->CanRun());
    EXPECT_FALSE(runner->IsDead());
    // Invincibility has to work both ways: the wall must not stop a run, and the marker, which
    // would normally set a stopped runner off, must not start one.
    runner->StopRun();
    sensor.OnTriggerEnter(marker);
    EXPECT_FALSE(runner->CanRun()) << "nor started again";
}

TEST_F(TwistRunnerTest, AStoppedRunnerStartsAgainOnlyAtAMarker) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    auto& sensor = runner->GetNode().AddComponent<ObstacleSensor>();
    sensor.OnTriggerEnter(Touching(ETag::ObstacleBlock));
    EXPECT_FALSE(runner->IsRunning());
    // Other tags reach the same sensor while the runner stands. No frame runs between these calls,
    // so each tag's effect has to show within the call itself.
    sensor.OnTriggerEnter(Touching(ETag::ChunkBlock));
    sensor.OnTriggerEnter(Touching(ETag::None));
    EXPECT_FALSE(runner->CanRun());
    sensor.OnTriggerEnter(Touching(ETag::GoCheck));
    EXPECT_TRUE(runner->IsRunning());
}

TEST_F(TwistRunnerTest, AfterAPowerupTheCharacterIsBackToItsScaleAtCreation) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    Node& view = *runner->GetNode().Find("View");
    // Taken before the first effect, because this is the scale the view must return to, whatever
    // scale it has when a later effect begins.
    const glm::vec3 made = view.LocalScale();
    runner->DoInvincibilityEffect();
    app.RunFrames(120);
    EXPECT_EQ(view.LocalScale(), made * 3.0f);
    // The view is already three times its size here. Taking the present scale as the base would
    // grow it to nine times, or leave it at three when the effect ends.
    runner->DoInvincibilityEffect();  // a second one restarts the full time
    app.RunFrames(250);
    EXPECT_TRUE(runner->IsInvincible());
    // The second effect therefore lasts more than 250 and at most about 370 frames, counted from
    // its own start and not from the first one's.
    ASSERT_TRUE(app.RunUntil([&] { return !runner->IsInvincible(); }, 120));
    app.RunFrames(30);
    EXPECT_EQ(view.LocalScale(), made);
}

TEST_F(TwistRunnerTest, SpeedMayPassMaxSpeedByOneStepAndThenStays) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    // Starts a hair below the limit, so that a single frame's acceleration carries the speed over
    // it.
    runner->speed = runner->maxSpeed - 1e-5f;
    app.Frame();
    const float passed = runner->speed;
    EXPECT_GT(passed, runner->maxSpeed);
    // The overshoot is one step less the 1e-5 that was still missing, so a full step bounds it.
    EXPECT_LE(passed - runner->maxSpeed, engine::Time::DeltaTime() * hub->ZoneSettings().Acceleration);
    app.RunFrames(30);
    // Exact equality is meant: past the limit the speed is neither raised further nor pulled back
    // to maxSpeed.
    EXPECT_EQ(runner->speed, passed);
}

TEST_F(TwistRunnerTest, TapsCountOnlyOnceTheRunIsOnAndWhileTheRunnerLives) {
    SetTutorialPassed(true);
    Build();
    // Lays a chunk by hand so that the taps have something to turn; the newest chunk is the last
    // child of content.
    generator->SpawnChunk();
    auto* chunk = content->Child(content->ChildCount() - 1).GetComponent<ChunkController>();
    hub->RotateAllPlatforms();  // the first second: nothing yet
    EXPECT_EQ(score->ScoreCount(), 0);
    EXPECT_FALSE(chunk->Rotating());

    StartRun();
    hub->RotateAllPlatforms();
    EXPECT_TRUE(chunk->Rotating());
    EXPECT_EQ(score->ScoreCount(), 1);
    app.Frame();
    hub->RotateAllPlatforms();  // mid-turn: the track ignores it, so it neither turns nor scores
    hub->RotateAllPlatforms();
    EXPECT_EQ(score->ScoreCount(), 1);
    // One turn brings the right face to the top, at y 1. Had either of the extra taps been queued,
    // the face would end up elsewhere.
    ASSERT_TRUE(app.RunUntil([&] { return !chunk->Rotating(); }, 120));
    EXPECT_NEAR(chunk->GetNode().Find("Block/RightFace")->WorldPosition().y, 1.0f, 1e-4f);

    hub->OnPlayerDeathHandler();
    hub->RotateAllPlatforms();
    EXPECT_EQ(score->ScoreCount(), 1);
}

// The revive stands the runner on the nearest block ahead with no spikes on top (spikes on a side
// are no bar), and for a moment spikes do not end the run.
TEST_F(TwistRunnerTest, ASecondDeathIsIgnoredAndAReviveStandsOnTheFirstClearBlockAheadForAMomentProofAgainstSpikes) {
    SetTutorialPassed(true);
    Build();
    StartRun();
    app.RunFrames(30);
    // Kept for later: the revive must reuse this x and y, and the search for blocks ahead starts
    // from this z.
    const glm::vec3 fellAt = runner->GetNode().WorldPosition();
    hub->OnPlayerFallHandler();
    hub->OnPlayerDeathHandler();  // already down
    EXPECT_TRUE(runner->IsDead());
    EXPECT_FALSE(runner->GetComponent<TwistRunner>()->CanRun());
    // Long enough for the two-second delay to pass, so a popup scheduled by the second death would
    // have been counted too.
    app.RunFrames(130);
    EXPECT_EQ(hub->EndGamePopupsShown(), 1) << "once, two seconds after the fall";
    EXPECT_FALSE(runner->GetNode().ActiveSelf());

    std::vector<Node*> ahead;  // the blocks laid ahead of the fall, nearest first
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        // GetComponent is dereferenced unchecked, so every child of content has to carry a
        // ChunkController.
        for (const auto& block : content->Child(i).GetComponent<ChunkController>()->Blocks()) {
            if (block->GetNode().ActiveInTree() && block->GetNode().WorldPosition().z >= fellAt.z) {
                ahead.push_back(&block->GetNode());
            }
        }
    }
    // The chunks' order under content need not be their order along the track, and the checks
    // below rely on ahead[0] being the nearest block.
    std::sort(ahead.begin(), ahead.end(), [](Node* a, Node* b) { return a->WorldPosition().z < b->WorldPosition().z; });
    ASSERT_GE(ahead.size(), 2u);
    const auto spikes = [](Node& block, glm::vec3 at) -> KillPlayerObstacle& {
        Node& node = block.AddChild("Spikes");
        node.SetLocalPosition(at);
        return node.AddComponent<KillPlayerObstacle>();
    };
    // Spikes above the nearest block rule it out, while those beside the second do not. The revive
    // must therefore pick ahead[1], neither the nearest block nor one further on.
    auto& onTop = spikes(*ahead[0], {0.0f, 1.35f, 0.0f});
    spikes(*ahead[1], {1.35f, 0.0f, 0.0f});

    hub->RevivePlayer();
    EXPECT_TRUE(runner->IsRunning());
    EXPECT_EQ(runner->GetNode().WorldPosition(), glm::vec3(fellAt.x, fellAt.y, ahead[1]->WorldPosition().z));
    EXPECT_TRUE(hub->PlayerRevived());
    onTop.OnTriggerEnter(*playerCollider);
    EXPECT_FALSE(runner->IsDead()) << "not at once";
    // Outlasts the protection, so the same volume that was harmless just after the revive now
    // kills.
    app.RunFrames(100);
    onTop.OnTriggerEnter(*playerCollider);
    EXPECT_TRUE(runner->IsDead()) << "but after a moment";
}

TEST_F(TwistRunnerTest, TheCameraCatchesAStandingRunnerOnlyAfterTheTutorial) {
    for (const bool passed : {true, false}) {
        SetTutorialPassed(passed);
        Build();
        StartRun();
        app.RunFrames(60);
        runner->StopRun();
        // The result is left unchecked on purpose: in the tutorial pass the runner should survive,
        // so the wait is expected to run out after 480 frames.
        app.RunUntil([&] { return runner->IsDead(); }, 60 * 8);
        EXPECT_EQ(runner->IsDead(), passed) << (passed ? "after" : "during") << " the tutorial";
        if (!passed) {
            // Nor does it drift up to the runner: the player, learning to twist, keeps it in view.
            EXPECT_GT(runner->GetNode().WorldPosition().z - camera->GetNode().WorldPosition().z, 11.0f);
        }
        // Leaves the scene so that the next pass builds afresh; the frame lets the load take
        // effect.
        engine::Scenes::Load("Empty");
        app.Frame();
    }
}

TEST_F(TwistRunnerTest, ZonesWrapAfterTheLastAndTheDistanceStartsAgain) {
    SetTutorialPassed(true);
    Build({.zones = 2});
    StartRun();
    // Declared before the subscription whose callback writes to it, so it is destroyed after it.
    std::vector<engine::Color> seen;
    auto sub = zones->OnZoneChange.Add([&](const engine::Color& c) { seen.push_back(c); });
    const auto& rows = ConfigData::ConfigManager::FutureTwistConfig().Values;
    EXPECT_EQ(zones->Zones()[1].length, static_cast<float>(rows[1].ZoneLength));
    ASSERT_TRUE(app.RunUntil([&] { return zones->ZoneCount() == 1; }, 60 * 60));
    EXPECT_EQ(hub->ZoneSettings(), rows[1]);
    // With two zones the count goes 0, 1, 0, so reaching 0 again means the last zone has been run
    // through.
    ASSERT_TRUE(app.RunUntil([&] { return zones->ZoneCount() == 0; }, 60 * 60));
    EXPECT_LT(distance->TotalDistance(), 1.0f) << "a new cycle";
    EXPECT_EQ(hub->ZoneSettings(), rows[0]);
    // One color for each of the two changes; the listener was added after the build, so a color
    // set at the start is not among them.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TwistRunnerTest, CancellingTheColorCycleInZoneZeroKeepsZoneZeroAndTheDistance) {
    SetTutorialPassed(true);
    Build({.zones = 3});
    StartRun();
    app.RunFrames(60);
    const float before = distance->TotalDistance();
    std::vector<engine::Color> seen;
    auto sub = zones->OnZoneChange.Add([&](const engine::Color& c) { seen.push_back(c); });
    zones->InvokePowerupZoneUpdate();
    app.RunFrames(26);  // now, at 0.2 s and at 0.4 s
    EXPECT_EQ(seen.size(), 3u);
    zones->CancelPowerupZoneUpdate();
    EXPECT_EQ(seen.size(), 4u) << "the zone's own color again";
    EXPECT_EQ(zones->ZoneCount(), 0);
    EXPECT_EQ(seen.back(), zones->Zones()[0].color);
    // Going back to the zone's color must not restart the zone: the distance may have grown during
    // those frames but must not fall back to 0.
    EXPECT_GE(distance->TotalDistance(), before);
    // Longer than two of the 0.2 s intervals, so a cycle still running would have added colors.
    app.RunFrames(30);
    EXPECT_EQ(seen.size(), 4u) << "and the cycle stopped";
}

TEST_F(TwistRunnerTest, AZoneRowPastTheEndOfTheTableIsTheLastRow) {
    Build();
    const auto& rows = ConfigData::ConfigManager::FutureTwistConfig().Values;
    // With a table of 3 rows, for example, this asks for row 6 and must get row 2.
    hub->UpdateZone(static_cast<int>(rows.size()) + 3);
    EXPECT_EQ(hub->ZoneSettings(), rows.back());
}

TEST_F(TwistRunnerTest, ANewBestIsWrittenOnlyWhenThisSceneBeatTheStoredOne) {
    using PlayerSavesResource::PlayerData;
    struct Case {
        int points;
        int best;
    };
    SetTutorialPassed(true);
    // The order matters: the first case stores 3, and the second scores 2 against it, so the
    // stored 3 must survive.
    for (const Case c : {Case{3, 3}, Case{2, 3}}) {
        Build();
        score->IncreaseScore(c.points, false);
        // The best score is read back after the scene has been left, so the case covers the write
        // made on the way out.
        engine::Scenes::Load("Empty");
        app.Frame();
        EXPECT_EQ(PlayerData::GetHighScore(EMiniGame::FutureTwist, 0), c.best);
    }
}

TEST_F(TwistRunnerTest, TheMusicStopsWithTheScene) {
    SetTutorialPassed(true);
    // The sound manager is added while the scene is being built, so that it is there for the
    // scene's music to start.
    Build({}, true, [](engine::Scene& scene) { scene.CreateNode("Sound").AddComponent<Audio::SoundManager>(); });
    ASSERT_NE(Audio::SoundManager::Music(), nullptr);
    EXPECT_NE(Audio::SoundManager::Music()->CurrentSource(), nullptr) << "the scene's own music";
    engine::Scenes::Load("Empty");
    app.Frame();
    ASSERT_NE(Audio::SoundManager::Music(), nullptr) << "the sound stack lives on";
    EXPECT_EQ(Audio::SoundManager::Music()->CurrentSource(), nullptr);
}

}  // namespace
}  // namespace twist_test
