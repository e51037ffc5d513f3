// The twisting track: quarter turns, taps that do not stack, recycling behind the camera, and what
// the generator places.
#include "twist_rig.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/audio/sound_manager.h"

#include <glm/gtc/quaternion.hpp>

namespace twist_test {
namespace {

using TrackTest = TwistRig;

// Checks how chunks turn, how they go back to their pools and where the generator puts new ones.
// Each test builds the rig, then either places chunks at a chosen z with PlaceChunk or lets the
// generator lay them, and runs frames until a turn or a recycling has happened. Turns are judged
// by where the right face ends up, because a quarter turn moves it from the side to the top or
// bottom. This helper compares positions axis by axis with a small tolerance, since turned
// coordinates carry rounding errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TrackTest, ATurnEndsExactlyOnItsEndPoseWhateverTheFrameTimes) {
    struct Case {
        float degrees;
        float timeScale;  // changes every frame's time
        glm::vec3 rightFaceEndsAt;
    };
    // +90 brings the right face to the top; -90 turns the other way and takes it to the bottom.
    const Case cases[] = {
        {90.0f, 1.0f, {0, 1, 1}},   {90.0f, 0.37f, {0, 1, 1}},  {90.0f, 2.3f, {0, 1, 1}},
        {-90.0f, 1.0f, {0, -1, 1}}, {-90.0f, 1.7f, {0, -1, 1}},
    };
    Build();
    for (const Case& c : cases) {
        ChunkController& chunk = PlaceChunk(0.0f);
        chunk.rotateDegrees = c.degrees;
        Node& node = chunk.GetNode();
        const glm::quat start = node.WorldRotation();
        // The turn is multiplied on the left, so it is about the world's z axis. The check below
        // takes the absolute dot product because a quaternion and its negative are the same
        // rotation.
        const glm::quat expected = glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 0, 1)) * start;
        // Scaling time changes how far each frame's step goes, so the steps miss the end by a
        // different amount in each case.
        engine::Time::SetTimeScale(c.timeScale);
        chunk.DoRotation();
        EXPECT_TRUE(chunk.Rotating());
        ASSERT_TRUE(app.RunUntil([&] { return !chunk.Rotating(); }, 600)) << c.degrees;
        engine::Time::SetTimeScale(1.0f);
        // No overshoot left: the steps passed the end by up to a frame, the end pose is set after them.
        EXPECT_GT(std::abs(glm::dot(node.WorldRotation(), glm::normalize(expected))), 1.0f - 1e-6f)
            << c.degrees << " at " << c.timeScale;
        ExpectNear(node.WorldPosition(), {0, 0, 0});
        ExpectNear(node.Find("Block/RightFace")->WorldPosition(), c.rightFaceEndsAt);
        // Puts the chunk back to its starting pose and out of use, so that the next case does not
        // begin from a turned chunk.
        chunk.Reset();
        chunk.Deactivate();
    }
}

TEST_F(TrackTest, ATwistOfTheWholeTrackSoundsOnceAsItEnds) {
    Build({.twistSound = Audio::SfxClipName::RunSwitchLane}, true,
          [](engine::Scene& scene) { scene.CreateNode("Sound").AddComponent<Audio::SoundManager>(); });
    ChunkController& chunk = PlaceChunk(0.0f);
    PlaceChunk(2.0f);
    PlaceChunk(4.0f);
    // Capture starts after the build and the placing, so that the count concerns the twist.
    engine::log::Capture log;
    // No clip is loaded here, so each play shows as the effect player's "Null clip".
    ASSERT_EQ(generator->RotateAllPlatforms(), 3);
    app.RunFrames(5);
    EXPECT_EQ(log.Count("Null clip"), 0u) << "not while turning";
    // The chunks were set turning together, so the first one coming to rest stands for all three.
    ASSERT_TRUE(app.RunUntil([&] { return !chunk.Rotating(); }, 120));
    EXPECT_EQ(log.Count("Null clip"), 1u) << "three chunks, one twist, one sound";
}

TEST_F(TrackTest, TapsDuringATurnDoNotStackTurns) {
    Build();
    ChunkController& chunk = PlaceChunk(0.0f);
    chunk.DoRotation();
    app.RunFrames(5);
    chunk.DoRotation();
    chunk.DoRotation();
    ASSERT_TRUE(app.RunUntil([&] { return !chunk.Rotating(); }, 600));
    // A tap that had been queued would start its turn after the first one ended; these frames give
    // it time to show.
    app.RunFrames(40);
    // One turn leaves the face on top. Two would put it at (-1, 0, 1) and three at the bottom, at
    // (0, -1, 1).
    ExpectNear(chunk.GetNode().Find("Block/RightFace")->WorldPosition(), {0, 1, 1});
}

TEST_F(TrackTest, AChunkRecycledMidTurnIsBackAtItsAuthoredPoseAndStill) {
    Build();
    ChunkController& chunk = PlaceChunk(4.0f);
    Node& node = chunk.GetNode();
    Node* poolParent = nullptr;
    // The chunk under test has left its pool, so the pool's parent node is read from another
    // instance. This needs at least one chunk still waiting there.
    for (const auto& instance : chunkSet->PoolInstances()) {
        if (instance.Get() != &node) {
            poolParent = instance->Parent();
        }
    }
    chunk.DoRotation();
    app.RunFrames(10);
    chunk.DeactivateAndResetObstacleBlocks();
    chunk.Reset();
    EXPECT_FALSE(chunk.Rotating());
    EXPECT_EQ(node.Parent(), poolParent);
    // If the interrupted turn were still running, it would move the chunk off its pose during
    // these frames.
    app.RunFrames(40);
    EXPECT_EQ(node.LocalRotation(), glm::quat(1, 0, 0, 0));
    ExpectNear(node.LocalPosition(), {0, 0, 0});
}

TEST_F(TrackTest, ChunksMoreThanFiveUnitsBehindTheCameraAreRecycledAfterTheTutorial) {
    SetTutorialPassed(true);
    Build({.obstacles = 0});
    const float cameraZ = camera->GetNode().WorldPosition().z;
    // Exactly 5 behind stays and 5.01 goes, so the limit itself is still kept. This needs the
    // camera to stand still for the frame, as any step forward would put this chunk past the limit
    // too.
    ChunkController& atFive = PlaceChunk(cameraZ - 5.0f);
    ChunkController& pastFive = PlaceChunk(cameraZ - 5.01f);
    app.Frame();
    EXPECT_TRUE(atFive.GetNode().ActiveSelf());
    EXPECT_FALSE(pastFive.GetNode().ActiveSelf());
    EXPECT_NE(pastFive.GetNode().Parent(), content) << "given back to its pool";

    // The flag changes while the scene is live, so recycling has to look at it again and not keep
    // the answer from the build.
    SetTutorialPassed(false);
    ChunkController& duringTutorial = PlaceChunk(cameraZ - 20.0f);
    app.Frame();
    EXPECT_TRUE(duringTutorial.GetNode().ActiveSelf()) << "no recycling while the tutorial runs";
}

TEST_F(TrackTest, RecycledChunksCarryNothingFromTheirLastUse) {
    SetTutorialPassed(true);
    Build();
    generator->SpawnChunk();
    Node& chunk = content->Child(content->ChildCount() - 1);
    Node& container = *chunk.Find("Block/Obstacles");
    ASSERT_GT(container.ChildCount(), 0u) << "a marker at least on the kept-free side";
    // Remembered now because recycling empties the container, after which the pieces could no
    // longer be found through it.
    std::vector<Node*> placed;
    for (std::size_t i = 0; i < container.ChildCount(); ++i) {
        placed.push_back(&container.Child(i));
    }
    // Well past the 5 units behind the camera, so the next frame recycles the chunk.
    chunk.SetWorldPosition({0, 0, camera->GetNode().WorldPosition().z - 9.0f});
    app.Frame();
    EXPECT_EQ(container.ChildCount(), 0u);
    for (const Node* node : placed) {
        EXPECT_FALSE(node->ActiveSelf()) << node->Name() << " is back in its pool";
    }
}

TEST_F(TrackTest, APlacedChunkHasItsPointsPickupsAgainEvenIfTakenLastTime) {
    Build({}, true);
    Node* made = nullptr;
    {
        engine::BuildScope scope;  // as a template is made: the chunk wakes with its coin in place
        made = &OneBlockChunk(engine::Scenes::Active().CreateNode("Parent"));
        made->Find("Block")->AddChild("Coin").AddComponent<PointsPickup>();
    }
    Node& chunk = *made;
    Node& coin = *chunk.Find("Block/Coin");
    app.Frame();
    coin.GetComponent<PointsPickup>()->OnTriggerEnter(*playerCollider);
    EXPECT_FALSE(coin.ActiveSelf());
    EXPECT_EQ(score->ScoreCount(), 1);
    // Building the chunk's obstacles for a new use is what brings the coin back; nothing else here
    // switches it on.
    chunk.GetComponent<ChunkController>()->BuildObstacleBlocks();
    EXPECT_TRUE(coin.ActiveSelf());
}

TEST_F(TrackTest, WithoutALevelHubNoChunkIsPlacedAndTheSpawnPointStays) {
    // The second argument leaves the hub out. Spawning must then do nothing at all, since a spawn
    // point that moved on would leave a hole in the track.
    Build({}, false);
    const glm::vec3 before = generator->LastChunkPosition();
    generator->SpawnChunk();
    EXPECT_EQ(generator->LastChunkPosition(), before);
    EXPECT_EQ(ActiveCount(*chunkSet), 0);
}

TEST_F(TrackTest, TheGeneratorBuildsAheadOfTheRunnerAndAnEmptyPoolLeavesAGap) {
    SetTutorialPassed(true);
    Build({.chunks = 2});
    generator->AssignTarget(runner);
    generator->Resume();
    app.RunFrames(6);
    // Offset 6 ahead of the runner at z 2, chunks 2 long: spawn points 0, 2, 4, 6 were reached; the
    // pool had two chunks, so the last two places are gaps.
    EXPECT_EQ(ActiveCount(*chunkSet), 2);
    // Four places of length 2 make 8: the spawn point moves on even where the pool had no chunk to
    // give.
    EXPECT_FLOAT_EQ(generator->LastChunkPosition().z, 8.0f);
}

TEST_F(TrackTest, AfterTheTutorialGeneratedChunksGoOnBehindTheHandPlacedOnes) {
    std::vector<ChunkController*> handPlaced;
    Build({}, true, [&](engine::Scene& scene) {
        Node& holder = scene.CreateNode("TutorialChunks");
        for (int i = 0; i < 3; ++i) {
            handPlaced.push_back(OneBlockChunk(holder).GetComponent<ChunkController>());
        }
        // The tutorial receives the hand-placed chunks as a list, and their number decides where
        // generated track begins.
        tutorial =
            &scene.CreateNode("Tutorial").AddComponent<TutorialManager>(TutorialManager::Def{}, nullptr, handPlaced, nullptr);
    });
    generator->SetNextSpawnPoint();
    // Three hand-placed chunks of length 2 fill 0 to 6, so the first generated one belongs at 6.
    EXPECT_FLOAT_EQ(generator->LastChunkPosition().z, 3 * 2.0f);
}

}  // namespace
}  // namespace twist_test
