// The level builder: pool sizes and their ring reuse, biomes renewed as pooled objects come up
// after a zone change, enemies facing by lane, the ground cycle, and authored values it refuses.
#include "tests/game/games/run/run_rig.h"

#include "engine/storage/resources.h"
#include "game/games/run/enemy.h"
#include "game/games/run/level_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace run_test;
using Games::Run::TrackGeneration::Chunk;
using Games::Run::TrackGeneration::ECellType;

// Templates that record which biome made them in their name.
void RegisterLooks() {
    // Each pass registers one biome's looks. For "A" and "Ground0" the key is "Test/AGround0" and
    // the node it makes is named "AGround0", which lets a test read the biome from the node's
    // name.
    for (const std::string biome : {"A", "B"}) {
        for (const std::string piece : {"Ground0", "Ground1", "Obstacle"}) {
            // The strings are captured by copy because the factory runs long after the loop
            // variables are gone.
            engine::Resources::RegisterTemplate("Test/" + biome + piece, [biome, piece](engine::Node& parent) -> engine::Node& {
                return parent.AddChild(biome + piece);
            });
        }
        engine::Resources::RegisterTemplate("Test/" + biome + "Enemy", [biome](engine::Node& parent) -> engine::Node& {
            engine::Node& root = parent.AddChild(biome + "Enemy");
            // Enemy needs a separate View child, and the facing test reads its turn from that
            // child by name.
            root.AddComponent<Enemy>(root.AddChild("View"), 0.2f);
            return root;
        });
    }
    // Pickups have one look for all biomes, so their names carry no biome letter.
    for (const std::string pickup : {"Shield", "Point"}) {
        engine::Resources::RegisterTemplate("Test/" + pickup,
                                            [pickup](engine::Node& parent) -> engine::Node& { return parent.AddChild(pickup); });
    }
}

// Holds template names only. Biome("A") lists "Test/AGround0" and "Test/AGround1" as ground, then
// "Test/AObstacle" and "Test/AEnemy", so the letter must be one that RegisterLooks knows.
std::shared_ptr<BiomePreset> Biome(const std::string& name) {
    return std::make_shared<BiomePreset>(name, std::vector<std::string>{"Test/" + name + "Ground0", "Test/" + name + "Ground1"},
                                         "Test/" + name + "Obstacle", "Test/" + name + "Enemy");
}

// The sums in the tests rest on these values: a chunk is 3 cells of 4 units, so 12 long, and an
// object pool holds 3 * 5 / 2 = 7 in whole numbers, while the ground pool holds 5.
LevelBuilderDef Def() {
    return LevelBuilderDef{
        .shieldTemplate = "Test/Shield",
        .pointTemplate = "Test/Point",
        .cellSize = {4.0f, 2.0f},
        .presets = {Biome("A"), Biome("B")},
        .claimConfigs = {{ECellType::Obstacle, {}}, {ECellType::Enemy, {}}, {ECellType::Shield, {}}, {ECellType::Point, {}}},
        .chunkPosition = {0.0f, 0.0f, -1.0f},
        .emptyChunkCount = 0,
        .chunkPrebuildOffset = -1000.0f,  // builds only what the test lays
        .chunkLength = 3,
        .maxChunks = 5};
}

class LevelBuilderTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the rig's app is up, and the templates are
    // registered before any builder looks them up.
    LevelBuilderTest() { RegisterLooks(); }
    // Each call adds a new builder node to the active scene, but all builders in a test share one
    // content node and the rig's difficulty and movement.
    LevelBuilder& Make(const LevelBuilderDef& def = Def()) {
        return engine::Scenes::Active().CreateNode("Builder").AddComponent<LevelBuilder>(def, *rig.difficulty, *rig.movement,
                                                                                         content);
    }
    // A chunk of 3 columns by 2 lanes with one object, in column 0 of the given lane. The 3
    // matches the chunkLength in Def.
    static Chunk Row(ECellType type, int line) {
        Chunk chunk(3, 2);
        chunk.AddObject(0, line, type);
        return chunk;
    }
    // The rig must come before content, because content is created in the scene that the rig's app
    // provides.
    RunRig rig;
    engine::Node& content = engine::Scenes::Active().CreateNode("Content");
};

TEST_F(LevelBuilderTest, PoolsHoldChunkLengthTimesMaxChunksOverTwoAndReuseTheirOldest) {
    LevelBuilder& builder = Make();
    EXPECT_EQ(builder.ObjectsPoolSize(), 7);
    const Chunk chunk = Row(ECellType::Obstacle, 0);
    // Nine chunks exceed both the object pool of 7 and the ground pool of 5, so both have to reuse
    // entries.
    for (int i = 0; i < 9; ++i) {
        builder.BuildChunk(&chunk);
    }
    EXPECT_EQ(builder.PoolCount(ECellType::Obstacle), 7u);
    EXPECT_EQ(builder.GroundPoolCount(), 5u);
    // The position is where the next chunk will go: nine chunks of 12 from 0 give 108, while the
    // ninth itself begins at 96.
    EXPECT_EQ(builder.ChunkPosition().x, 9 * 12.0f);
    float newest = -1.0f;
    builder.ForEachPooled(ECellType::Obstacle,
                          [&](const LevelBuilder::PoolObject& o) { newest = std::max(newest, o.Transform->LocalPosition().x); });
    EXPECT_EQ(newest, 8 * 12.0f) << "the oldest obstacle jumped forward to the newest chunk";
}

TEST_F(LevelBuilderTest, AZoneChangeRenewsPooledObjectsInTheNextBiomeAndCyclesBack) {
    LevelBuilder& builder = Make();
    std::vector<int> presets;
    for (int zone = 0; zone < 3; ++zone) {
        // The rig gives Difficulty 50 as its score step, so 51 points cross one zone each time.
        // With two presets the index goes 1, 0, 1.
        rig.score->IncreaseScore(51);
        presets.push_back(builder.CurrentPreset());
    }
    EXPECT_EQ(presets, (std::vector<int>{1, 0, 1}));
    // Fill the pools in biome B (preset 1), then change zone to A and build once more.
    const Chunk chunk = Row(ECellType::Obstacle, 0);
    // Seven builds with one obstacle each fill the pool exactly, so the next build is the first to
    // reuse an entry.
    for (int i = 0; i < 7; ++i) {
        builder.BuildChunk(&chunk);
    }
    rig.score->IncreaseScore(51);
    ASSERT_EQ(builder.CurrentPreset(), 0);
    builder.BuildChunk(&chunk);
    int inA = 0;
    int inB = 0;
    builder.ForEachPooled(ECellType::Obstacle, [&](const LevelBuilder::PoolObject& o) {
        (o.Transform->Name() == "AObstacle" ? inA : inB) += 1;
        // The stored preset index must change together with the object; otherwise an entry would
        // look up to date while showing the wrong biome.
        EXPECT_EQ(o.Transform->Name() == "AObstacle", o.Preset == 0);
    });
    EXPECT_EQ(inA, 1) << "only the object that came up for reuse was renewed";
    EXPECT_EQ(inB, 6);
}

// Every biome's objects are made with the level: pools filling, and renewing in the next biome and
// back, take them from the spares and give them back, so a run makes no objects once it is going.
TEST_F(LevelBuilderTest, ZoneChangesSwapObjectsWithTheSparesAndMakeNone) {
    LevelBuilder& builder = Make();
    engine::Node& spares = *engine::Scenes::FindNode("Builder/Spares");
    // An object moved between the pools and the spares leaves one child list and joins the other,
    // so this sum changes only if something is made or destroyed.
    const auto objects = [&] { return content.ChildCount() + spares.ChildCount(); };
    // Counted before the first chunk is built, so even the first filling of the pools has to come
    // from the spares.
    const std::size_t made = objects();
    Chunk chunk(3, 2);
    for (const ECellType type : {ECellType::Obstacle, ECellType::Enemy, ECellType::Shield, ECellType::Point}) {
        chunk.AddObject(static_cast<int>(type) % 3, static_cast<int>(type) % 2, type);
    }
    for (int zone = 0; zone < 3; ++zone) {
        // Twelve chunks are more than the pool of 7, so every obstacle entry is renewed within
        // each zone.
        for (int i = 0; i < 12; ++i) {
            builder.BuildChunk(&chunk);
        }
        // The zone changes after the building, so the three rounds are built in A, B and A. The
        // last change selects B again, but nothing is built after it.
        rig.score->IncreaseScore(51);
    }
    EXPECT_EQ(objects(), made);
    int inA = 0;
    builder.ForEachPooled(ECellType::Obstacle, [&](const LevelBuilder::PoolObject& o) {
        inA += o.Transform->Name() == "AObstacle" ? 1 : 0;
        EXPECT_TRUE(o.Transform->ActiveInTree());
    });
    EXPECT_EQ(inA, 7) << "the last chunks were built in A again: every obstacle came back from the spares";
}

TEST_F(LevelBuilderTest, EnemiesFaceAcrossFromTheirLane) {
    LevelBuilder& builder = Make();
    // Lane 0 is built first, so turns[0] belongs to z = -1 and turns[1] to z = +1: two lanes 2
    // wide, centred on 0.
    for (const int line : {0, 1}) {
        const Chunk chunk = Row(ECellType::Enemy, line);
        builder.BuildChunk(&chunk);
    }
    std::vector<float> turns;
    builder.ForEachPooled(ECellType::Enemy, [&](const LevelBuilder::PoolObject& o) {
        turns.push_back(o.Transform->Find("View")->LocalEulerAngles().y);
        EXPECT_EQ(o.Transform->LocalPosition().z, o.Transform->LocalPosition().z > 0 ? 1.0f : -1.0f);
    });
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[0], 0.0f, 0.01f) << "z = -1: Right (0 degrees)";
    // The absolute value is taken because -180 and 180 degrees are the same turn.
    EXPECT_NEAR(std::abs(turns[1]), 180.0f, 0.01f) << "z = +1: Left (180 degrees)";
}

TEST_F(LevelBuilderTest, TheGroundCycleStartsAtTheSecondPieceAndADestroyedObjectNeverReturns) {
    LevelBuilder& builder = Make();
    // A null chunk lays ground and no objects, so the content node holds just the two ground
    // pieces.
    builder.BuildChunk(nullptr);
    builder.BuildChunk(nullptr);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < content.ChildCount(); ++i) {
        names.push_back(content.Child(i).Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AGround1", "AGround0"}));

    const Chunk chunk = Row(ECellType::Point, 1);
    // Seven points fill the pool without reuse, so the first entry visited is the oldest and the
    // next one due.
    for (int i = 0; i < 7; ++i) {
        builder.BuildChunk(&chunk);
    }
    engine::Node* oldest = nullptr;
    builder.ForEachPooled(ECellType::Point, [&](const LevelBuilder::PoolObject& o) {
        if (!oldest) oldest = o.Transform.Get();
    });
    // Destroyed from outside the builder, so the pool still has an entry whose object is gone when
    // its turn comes.
    engine::Destroy(*oldest);
    builder.BuildChunk(&chunk);
    std::size_t live = 0;
    // The handle of a destroyed object tests false, so only entries with a living object are
    // counted.
    builder.ForEachPooled(ECellType::Point, [&](const LevelBuilder::PoolObject& o) { live += o.Transform ? 1 : 0; });
    EXPECT_EQ(live, 7u) << "a new point took the destroyed one's place";
}

TEST_F(LevelBuilderTest, AuthoredValuesThatWouldBreakARunAreRefusedWhenTheLevelIsBuilt) {
    struct Case {
        const char* what;
        void (*spoil)(LevelBuilderDef&);
    };
    const Case cases[] = {
        {"no ground pool", [](LevelBuilderDef& d) { d.maxChunks = 0; }},
        {"object pools of 0",
         [](LevelBuilderDef& d) {
             // 1 * 1 / 2 rounds down to 0, while maxChunks of 1 still leaves a ground pool, so
             // only the object pools are at fault.
             d.chunkLength = 1;
             d.maxChunks = 1;
         }},
        {"no biome", [](LevelBuilderDef& d) { d.presets.clear(); }},
        {"a biome without ground",
         [](LevelBuilderDef& d) {
             // The second preset is the one spoiled, so checking just the starting biome would not
             // be enough to catch it.
             d.presets[1] = std::make_shared<BiomePreset>("C", std::vector<std::string>{}, "Test/AObstacle", "Test/AEnemy");
         }},
        {"an unknown template", [](LevelBuilderDef& d) { d.pointTemplate = "Test/Nothing"; }},
    };
    for (const Case& c : cases) {
        // A fresh definition for each case, so one spoiled value does not carry over into the
        // next.
        LevelBuilderDef def = Def();
        c.spoil(def);
        EXPECT_THROW(Make(def), std::invalid_argument) << c.what;
    }
    const Chunk none = Row(ECellType::None, 0);
    // The definition is valid here, so the builder is made and the error comes from BuildChunk,
    // with a different exception type from the refusals above.
    EXPECT_THROW(Make().BuildChunk(&none), std::out_of_range) << "a None cell has no pool";
}

}  // namespace
