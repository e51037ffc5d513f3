// Blocks: speeds and cooldowns of the stage rows, the extra second at a stage change, the tutorial's
// slow blocks, sliding to the axis, the zone's look, the revive's clearing and refused collections.
#include "stackjump_rig.h"

#include "engine/core/random.h"
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using StackJump::BlockMovement;

constexpr float kFrame = 1.0f / 60.0f;

class BlocksTest : public stackjump_testing::TowerRig {
protected:
    // Runs frames until the timer spawns its next block; returns the frames it took.
    int UntilNextBlock() {
        const int before = spawner->SpawnBlockIndex();
        int frames = 0;
        while (spawner->SpawnBlockIndex() == before && frames < 1000) {
            app->Frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(BlocksTest, FirstRowBlocksSlideAt4_4AndComeEvery1_3To1_499Seconds) {
    Build();
    app->Frame();
    controller->StartSpawn();
    for (int i = 0; i < 15; ++i) {
        // The spawning frame has already taken its time off the timer (none at the start).
        const float cooldown = controller->NextBlockTimer() + (i == 0 ? 0.0f : kFrame);
        EXPECT_GE(cooldown, 1.3f);
        EXPECT_LE(cooldown, 1.499f);
        EXPECT_FLOAT_EQ(spawner->Blocks().back()->Speed(), 4.4f);
        UntilNextBlock();
    }
}

// The block that takes the count past 20 (the first row's IncrementDistance) switches to the second
// row and gives one more second before the next.
TEST_F(BlocksTest, AStageChangeAddsOneSecondAndTheNextRowApplies) {
    Build();
    app->Frame();
    controller->StartSpawn();
    while (spawner->SpawnBlockIndex() < 20) {
        UntilNextBlock();
    }
    EXPECT_EQ(controller->Settings().StackSpawnCooldownInMillisecondsMin, 1300);
    const float before = controller->NextBlockTimer();
    EXPECT_LE(before, 1.499f) << "20 blocks: still the first row";
    UntilNextBlock();  // the 21st
    EXPECT_EQ(controller->Settings().StackSpawnCooldownInMillisecondsMin, 900);
    // Drawn from the row it was made under, then one second more.
    const float after = controller->NextBlockTimer() + kFrame;
    EXPECT_GE(after, 2.3f);
    EXPECT_LE(after, 2.499f);
    EXPECT_FLOAT_EQ(spawner->Blocks().back()->Speed(), 4.4f) << "the 21st block's speed came from the first row";
    UntilNextBlock();
    EXPECT_GE(controller->NextBlockTimer() + kFrame, 0.9f) << "from then on the second row";
    EXPECT_LE(controller->NextBlockTimer() + kFrame, 0.999f);
    const float speed = spawner->Blocks().back()->Speed();
    EXPECT_GE(speed, 1.1f * 4.0f);
    EXPECT_LE(speed, 1.3f * 4.0f);
}

TEST_F(BlocksTest, BeforeTheTutorialIsPassedTheFirstFourBlocksSlideAt5) {
    SetTutorialPassed(false);
    Build();
    app->Frame();
    controller->StartSpawn();
    while (spawner->SpawnBlockIndex() < 6) {
        UntilNextBlock();
    }
    const float expected[] = {5.0f, 5.0f, 5.0f, 5.0f, 4.4f, 4.4f};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(spawner->Blocks()[i]->Speed(), expected[i]) << "block " << i;
    }
}

TEST_F(BlocksTest, ABlockReachingTheAxisSnapsToItAndRaisesTheCentredEventOnceAStoppedOneKeepsItsOffset) {
    Build();
    app->Frame();
    int centred = 0;
    int stopped = 0;
    engine::Subscription onCentred = BlockMovement::OnBlockCenteredEvent().Add([&] { ++centred; });
    BlockMovement& block = spawner->Create(4.4f, 0);
    engine::Subscription onStopped = block.OnBlockStoppedEvent.Add([&] { ++stopped; });
    for (int i = 0; i < 120; ++i) {
        app->Frame();
    }
    EXPECT_EQ(block.BlockTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(centred, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(block.IsMoving());

    BlockMovement& second = spawner->Create(4.4f, 0);
    app->Frame();
    app->Frame();
    engine::Collider& feet = player->AddComponent<engine::Collider>();
    second.OnContact(feet);  // the feet land on it half way
    const float offset = second.BlockTransform().LocalPosition().x;
    app->RunFrames(60);
    EXPECT_GT(offset, 6.0f);
    EXPECT_FLOAT_EQ(second.BlockTransform().LocalPosition().x, offset);
    EXPECT_EQ(centred, 1);
}

TEST_F(BlocksTest, ZoneFourWithThreeCollectionsUsesTheSecondAndSidesMirror) {
    Build({{"Test/Block0"}, {"Test/Block1"}, {"Test/Block2"}});
    app->Frame();
    BlockMovement& block = spawner->Create(1.0f, 4);
    EXPECT_EQ(block.GetNode().Name(), "Block1");
    EXPECT_EQ(block.GetNode().LocalPosition(), glm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(block.BlockTransform().LocalPosition().x, 7.5f);
    EXPECT_EQ(spawner->SpawnBlockIndex(), 1);
    // Either side: the world start is mirrored with the turn.
    EXPECT_FLOAT_EQ(std::abs(block.BlockTransform().WorldPosition().x), 7.5f);
}

// A long game makes no objects once it is going: blocks far below the top (out of sight) come
// back as the next ones, and the tower holds only what can be seen.
TEST_F(BlocksTest, BlocksOutOfSightBelowComeBackAsTheNextOnesSoALongGameMakesNoObjects) {
    Build();
    app->Frame();
    engine::Node& spares = *engine::Scenes::FindNode("Blocks/Spares");
    const auto objects = [&] { return tower->ChildCount() + spares.ChildCount(); };
    for (int i = 0; i < 50; ++i) {
        spawner->Create(1.0f, 0);
    }
    const std::size_t made = objects();
    for (int i = 0; i < 150; ++i) {
        spawner->Create(1.0f, 0);
    }
    EXPECT_EQ(objects(), made);
    EXPECT_EQ(spawner->SpawnBlockIndex(), 200);
    EXPECT_LE(spawner->Blocks().size(), static_cast<std::size_t>(StackJump::BlockSpawner::kOutOfSight) + 1);
    EXPECT_EQ(spawner->Blocks().back()->GetNode().LocalPosition().y, 199.0f);
    EXPECT_GE(spawner->Blocks().front()->GetNode().LocalPosition().y, 199.0f - StackJump::BlockSpawner::kOutOfSight);
}

TEST_F(BlocksTest, AReviveClearsTheLiveBlocksInTheCharactersWay) {
    Build();
    app->Frame();
    for (int i = 0; i < 8; ++i) {
        spawner->Create(1.0f, 0);
    }
    spawner->Blocks()[6]->GetNode().SetActive(false);  // taken away at an earlier revive
    player->SetLocalPosition({0.0f, 6.0f, 0.0f});
    controller->PauseSpawning();
    EXPECT_TRUE(controller->Stopped());
    controller->UnpauseSpawning();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(spawner->Blocks()[i]->GetNode().ActiveSelf(), i < 5) << "block at y " << i;
    }
    EXPECT_EQ(spawner->SpawnBlockIndex(), 6) << "blocks 5 and 7 removed now";
    EXPECT_FALSE(controller->Stopped());
    EXPECT_FALSE(spawner->Blocks()[7]->IsMoving()) << "blocks are not set moving again";
}

TEST_F(BlocksTest, AnEmptyCollectionIsRefusedNamingItsZone) {
    try {
        Build({{"Test/Block0"}, {}});
        FAIL() << "an empty collection was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "StackJump: the block collection of zone 1 is empty");
    }
    EXPECT_THROW(Build({}), std::invalid_argument);
}

}  // namespace
