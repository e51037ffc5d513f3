// Weighted pools and the placement of obstacles, markers and power-ups on a block's four sides.
#include "twist_rig.h"

#include "engine/core/random.h"

#include <algorithm>

namespace twist_test {
namespace {

using PoolTest = TwistRig;

TEST_F(PoolTest, InstancesAreNamedByVariantAndIndexFromOne) {
    Build();
    Node& parent = engine::Scenes::Active().CreateNode("Parent");
    // The count of 2 applies to each template, so two templates give four instances.
    auto& set = parent.AddComponent<SpawnSet>("Block", 2, std::vector<engine::TemplateFn>{MarkerTemplate, MarkerTemplate});
    set.CreatePoolInstanceObjects(poolManager, &parent);
    set.CreatePoolInstanceObjects(poolManager, &parent);  // made once
    std::vector<std::string> names;
    for (const auto& node : set.PoolInstances()) {
        names.push_back(node->Name());
        EXPECT_FALSE(node->ActiveSelf());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Block_1_1", "Block_1_2", "Block_2_1", "Block_2_2"}));
}

TEST_F(PoolTest, APickYieldsNothingWhenTheWeightsSumToZeroOrItsSetIsExhausted) {
    Build();
    Node& parent = engine::Scenes::Active().CreateNode("Parent");
    auto& full = parent.AddComponent<SpawnSet>("Full", 1, std::vector<engine::TemplateFn>{MarkerTemplate});
    auto& spare = parent.AddComponent<SpawnSet>("Spare", 3, std::vector<engine::TemplateFn>{MarkerTemplate});
    // Pools only point at their sets, so several can share one. Here spare is listed by three
    // pools and filled through each of them, yet must not grow past its three instances.
    auto& zero = parent.AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&spare, 0}});
    auto& picky = parent.AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&full, 5}, {&spare, 0}});
    auto& twice = parent.AddComponent<ObjectPool>(std::vector<PoolObjectSettings>{{&spare, 2}, {&spare, 2}, {nullptr, 9}});
    zero.FillPool(poolManager, &parent);
    picky.FillPool(poolManager, &parent);
    twice.FillPool(poolManager, &parent);
    EXPECT_EQ(twice.TotalSpawnWeight(), 4) << "listed twice, weighed twice; an empty entry is skipped";
    EXPECT_EQ(spare.PoolInstances().size(), 3u) << "made once";

    EXPECT_EQ(zero.GetNextObject(), nullptr);
    // The set has a single instance, so switching it on uses the set up. With weights 5 and 0 the
    // roll can land only on this set; it is repeated because the pick is random.
    full.PoolInstances()[0]->SetActive(true);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(picky.GetNextObject(), nullptr) << "the pick fell on the used-up set; the spare one is not tried";
    }
    EXPECT_NE(spare.GetRandomPoolInstanceObject(), nullptr);
    // An instance whose parent is off counts as free.
    Node& off = engine::Scenes::Active().CreateNode("Off");
    off.SetActive(false);
    // The instance was switched on above, so only the inactive parent can make it free again.
    full.PoolInstances()[0]->SetParent(&off);
    EXPECT_NE(full.GetRandomPoolInstanceObject(), nullptr);
}

// Input and expected result of one placement: sides holds 1 where obstacles are asked for,
// keptFree is the index of the side that must stay open, and obstacleSides is how many sides
// should end up blocked.
struct Placement {
    std::array<int, 4> sides;
    int keptFree;
    int obstacleSides;
};

// What stands on each side of the rig's block after a placement.
struct Placed {
    std::array<int, 4> obstacles{};
    std::array<int, 4> markers{};
};

// Sorts the children of "Obstacles" by the side they stand on, using local positions. Anything
// without an ObstacleBlockController is counted as a marker. The node must have a child named
// "Obstacles", since the result of Find is dereferenced unchecked.
Placed Survey(Node& block) {
    Placed placed;
    const Node& container = *block.Find("Obstacles");
    for (std::size_t i = 0; i < container.ChildCount(); ++i) {
        const Node& child = container.Child(i);
        const glm::vec3 p = child.LocalPosition();
        for (std::size_t s = 0; s < 4; ++s) {
            const glm::vec3 dir = kSidePoints[s] / kSide;
            // The dot product tells how far the child lies along this side's direction. Blocks
            // higher in a stack lie further out the same way, so they still count for their side.
            if (glm::dot(p, dir) > 0.5f) {
                (child.GetComponent<ObstacleBlockController>() ? placed.obstacles : placed.markers)[s]++;
            }
        }
    }
    return placed;
}

TEST_F(PoolTest, ObstaclesGoOnTheChosenSidesButNeverOnTheKeptFreeOne) {
    // The kept-free side wins over the request: with four sides asked for and side 2 kept free,
    // three are blocked.
    const Placement cases[] = {
        {{1, 1, 1, 0}, 3, 3},  // the free side was free anyway
        {{1, 1, 1, 0}, 0, 2},  // it was among the chosen ones: one side fewer
        {{1, 0, 0, 0}, 0, 0},
        {{1, 1, 1, 1}, 2, 3},
    };
    Build();
    for (const Placement& c : cases) {
        ChunkController& chunk = PlaceChunk(10.0f);
        Node& block = *chunk.GetNode().Find("Block");
        block.GetComponent<ObstacleSpawnManager>()->SpawnWith(c.sides, c.keptFree);
        const Placed placed = Survey(block);
        int obstacleSides = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            // Stacks may hold several blocks, so a side is counted once, however many stand on it.
            const bool blocked = placed.obstacles[s] > 0;
            obstacleSides += blocked ? 1 : 0;
            EXPECT_EQ(placed.markers[s], blocked ? 0 : 1) << "every side without blocks gets a marker, side " << s;
        }
        EXPECT_EQ(obstacleSides, c.obstacleSides);
        EXPECT_EQ(placed.obstacles[static_cast<std::size_t>(c.keptFree)], 0);
        // The next case draws on the same pools, so the blocks go back before the chunk itself is
        // reset and switched off.
        chunk.DeactivateAndResetObstacleBlocks();
        chunk.Reset();
        chunk.Deactivate();
    }
}

TEST_F(PoolTest, AShortPoolStacksWhatItHas) {
    Build({.obstacles = 1});
    Node& holder = engine::Scenes::Active().CreateNode("Holder");
    Node& container = holder.AddChild("Obstacles");
    std::vector<Spawner*> points;
    for (const glm::vec3& p : kSidePoints) {
        Node& point = holder.AddChild("Spawn");
        point.SetLocalPosition(p);
        points.push_back(&point.AddComponent<Spawner>());
    }
    auto& tall = holder.AddComponent<ObstacleSpawnManager>(points, &container, 3);
    // The container staying empty also shows that this call places no markers; those come with
    // SpawnWith.
    tall.SpawnBlockObstacles({1, 0, 0, 0});  // kept-free side 0 by default: nothing
    EXPECT_EQ(container.ChildCount(), 0u);
    tall.SpawnWith({0, 1, 0, 0}, 0);
    const Placed placed = Survey(holder);
    EXPECT_EQ(placed.obstacles, (std::array<int, 4>{0, 1, 0, 0})) << "one block whatever the roll: the pool holds one";
    EXPECT_EQ(placed.markers, (std::array<int, 4>{1, 0, 1, 1}));
}

TEST_F(PoolTest, StackedBlocksStandAtPThenTwicePAndSoOn) {
    Build({.obstacles = 12});
    Node& second = engine::Scenes::Active().CreateNode("Second");
    Node& stack = second.AddChild("Obstacles");
    Node& point = second.AddChild("Spawn");
    point.SetLocalPosition(kSidePoints[0]);
    // With a single spawn point every block in the container belongs to one stack, so a child's
    // index gives its height.
    auto& manager = second.AddComponent<ObstacleSpawnManager>(std::vector<Spawner*>{&point.AddComponent<Spawner>()}, &stack, 3);
    for (int round = 0; round < 6; ++round) {
        // Runs backwards because returning a block takes it out of the container, which would make
        // a forward loop skip children.
        for (std::size_t i = stack.ChildCount(); i-- > 0;) {
            stack.Child(i).GetComponent<ObstacleBlockController>()->DeactivateAndReset();
        }
        manager.SpawnWith({1, 0, 0, 0}, 3);
        for (std::size_t i = 0; i < stack.ChildCount(); ++i) {
            // Children are in stacking order: index 0 stands at the side point itself, index 1 at
            // twice that, index 2 at three times.
            EXPECT_EQ(stack.Child(i).LocalPosition(), kSidePoints[0] * static_cast<float>(i + 1));
        }
    }
}

TEST_F(PoolTest, SpawnPointsPastTheFourSidesAndSetSizesPastFourAreCutDown) {
    Build();
    Node& holder = engine::Scenes::Active().CreateNode("Holder");
    Node& container = holder.AddChild("Obstacles");
    std::vector<Spawner*> points;
    // The points keep their default position, so Survey could not tell the sides apart; the test
    // counts blocks in total instead.
    for (int i = 0; i < 6; ++i) {
        points.push_back(&holder.AddChild("Spawn").AddComponent<Spawner>());
    }
    auto& manager = holder.AddComponent<ObstacleSpawnManager>(points, &container);
    // A reference into the live config, not a copy, so the edits below take effect in the next
    // SpawnObstacles call. Both limits exceed the four sides on purpose.
    auto& row = ConfigData::ConfigManager::FutureTwistConfig().Values.front();
    row.ObstacleSetMin = 5;
    row.ObstacleSetMax = 7;
    for (int i = 0; i < 10; ++i) {
        manager.SpawnObstacles();  // reads past nothing: four sides, one kept free
        int blocks = 0;
        for (std::size_t c = 0; c < container.ChildCount(); ++c) {
            blocks += container.Child(c).GetComponent<ObstacleBlockController>() ? 1 : 0;
        }
        // One side stays free, leaving three, and a stack made with the default height has at most
        // two blocks: six in total.
        EXPECT_LE(blocks, 3 * 2);
        for (std::size_t c = container.ChildCount(); c-- > 0;) {
            Node& child = container.Child(c);
            if (auto* o = child.GetComponent<ObstacleBlockController>()) {
                o->DeactivateAndReset();
            } else {
                // Markers have no reset of their own: they are handed back to the pool manager's
                // parent first and then switched off, ready for the next round.
                poolManager->SetGoCheckParent(child);
                child.SetActive(false);
            }
        }
    }
}

TEST_F(PoolTest, FreeSidesGetAPowerupAboutOneTimeInFour) {
    // 100 rounds of four sides make 400 chances, so the pool cannot run dry even if every side
    // gets a power-up. A smaller pool could pull the measured rate down.
    Build({.powerups = 400});
    int powerups = 0;
    int freeSides = 0;
    for (int round = 0; round < 100; ++round) {
        ChunkController& chunk = PlaceChunk(10.0f);
        Node& block = *chunk.GetNode().Find("Block");
        // Side 0 is both the only one asked for and the one kept free, so nothing is blocked.
        block.GetComponent<ObstacleSpawnManager>()->SpawnWith({1, 0, 0, 0}, 0);  // all four sides free
        freeSides += 4;
        const Node& container = *block.Find("Obstacles");
        for (std::size_t i = 0; i < container.ChildCount(); ++i) {
            powerups += container.Child(i).GetComponent<PowerupPickup>() ? 1 : 0;
        }
        chunk.DeactivateAndResetObstacleBlocks();
        chunk.Reset();
        chunk.Deactivate();
    }
    // At a rate of 0.25 over 400 sides one standard deviation is about 0.022, so the margin of
    // 0.06 allows nearly three of them. Fewer rounds would need a wider margin.
    EXPECT_NEAR(static_cast<double>(powerups) / freeSides, 0.25, 0.06);
}

}  // namespace
}  // namespace twist_test
