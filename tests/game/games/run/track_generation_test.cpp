// The chunk generator: the first chunk, the two passes' odds and their edges (a draw of exactly 1),
// claims spilling into the next chunk, what a claim lets through, full rows and wrapping line
// offsets, and the configs it refuses. Draws are scripted so each case is exact.
#include "game/games/run/trackgeneration/chunk_generator.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using ConfigData::Remote::Games::RunGameEntity;
using namespace Games::Run::TrackGeneration;

// Scripted draws: queued values first, then the fallbacks (line 0, a real draw of 0.5).
std::deque<int> g_lines;
std::deque<float> g_values;
std::mt19937 g_engine;
bool g_free = false;  // true: draw from g_engine instead of the script
ChunkGenerator::RandomSource Scripted() {
    return {[](int min, int maxExclusive) {
                if (g_free) {
                    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(g_engine);
                }
                if (g_lines.empty()) {
                    return min;
                }
                const int v = g_lines.front();
                g_lines.pop_front();
                return v;
            },
            [] {
                if (g_free) {
                    return std::uniform_real_distribution<float>(0.0f, 1.0f)(g_engine);
                }
                if (g_values.empty()) {
                    return 0.5f;
                }
                const float v = g_values.front();
                g_values.pop_front();
                return v;
            }};
}

std::vector<ClaimConfig> Configs(std::vector<ClaimConfig::ClaimOffset> obstacleMask = {}) {
    return {
        {ECellType::Obstacle, std::move(obstacleMask)}, {ECellType::Enemy, {}}, {ECellType::Shield, {}}, {ECellType::Point, {}}};
}

class TrackGenerationTest : public ::testing::Test {
protected:
    TrackGenerationTest() {
        g_lines.clear();
        g_values.clear();
        g_free = false;
        g_engine.seed(3);
    }
    RunGameChunkGenerator Make(std::vector<ClaimConfig> configs = Configs()) {
        RunGameChunkGenerator generator(
            3, [this] { return row; }, configs);
        generator.SetRandomSource(Scripted());
        return generator;
    }
    RunGameEntity row{};  // every chance 0 unless a test sets one
};

TEST_F(TrackGenerationTest, TheFirstChunkIsGeneratedFromAnEmptyMask) {
    row.EnemySpawnChance = 1.0f;
    RunGameChunkGenerator generator = Make();
    EXPECT_EQ(generator.Current(), nullptr);
    generator.MoveNext();
    ASSERT_NE(generator.Current(), nullptr);
    EXPECT_EQ(generator.Current()->Length(), 3);
    EXPECT_EQ(generator.Lines(), 2);
    EXPECT_EQ(generator.Current()->Objects().size(), 3u) << "every row was free for its obstacle";
}

TEST_F(TrackGenerationTest, ZeroChancesGiveEmptyChunks) {
    g_free = true;
    RunGameChunkGenerator generator = Make();
    for (int i = 0; i < 200; ++i) {
        generator.MoveNext();
        EXPECT_TRUE(generator.Current()->Objects().empty()) << "chunk " << i;
    }
}

TEST_F(TrackGenerationTest, TheBandsAreStackedAndADrawOfExactlyOneGivesAnEnemy) {
    struct Case {
        float draw;
        bool placed;
        ECellType type;
    };
    row.EnemySpawnChance = 1.0f;
    row.Enemy2SpawnChance = 0.5f;
    const Case hazards[] = {
        {0.0f, true, ECellType::Obstacle}, {0.999f, true, ECellType::Obstacle}, {1.0f, true, ECellType::Enemy}};
    for (const Case& c : hazards) {
        RunGameChunkGenerator generator = Make();
        g_values = {c.draw, 0.9f, 0.9f, 0.9f};  // the first row's hazard draw, then the other rows
        generator.MoveNext();
        ASSERT_FALSE(generator.Current()->Objects().empty());
        EXPECT_EQ(generator.Current()->Objects()[0].Type, c.type) << c.draw;
    }
    // Pickups: shield below PowerupChance, point up to and including PowerupChance + ItemChance.
    row = {};
    row.PowerupChance = 0.25f;
    row.ItemChance = 0.25f;
    const Case pickups[] = {{0.2f, true, ECellType::Shield}, {0.5f, true, ECellType::Point}, {0.51f, false, ECellType::None}};
    for (const Case& c : pickups) {
        RunGameChunkGenerator generator = Make();
        g_values = {0.9f, 0.9f, 0.9f, c.draw, 0.9f, 0.9f};
        generator.MoveNext();
        const auto& objects = generator.Current()->Objects();
        ASSERT_EQ(objects.empty(), !c.placed) << c.draw;
        if (c.placed) {
            EXPECT_EQ(objects[0].Type, c.type) << c.draw;
            EXPECT_EQ(objects[0].Position, (Chunk::CellPosition{0, 0}));
        }
    }
}

// Hazards go only on Empty cells, pickups on any claim but Blocked. The claim under test is
// written by an obstacle in the last row into the next chunk, so this also shows the spill.
TEST_F(TrackGenerationTest, AClaimPastTheLastRowLandsInTheNextChunkAndDecidesWhatGoesThere) {
    struct Case {
        EClaim written;
        bool hazard;
        bool pickup;
    };
    const Case cases[] = {{EClaim::Empty, true, true},
                          {EClaim::Obstacle, false, true},
                          {EClaim::Enemy, false, true},
                          {EClaim::PowerUp, false, true},
                          {EClaim::Blocked, false, false}};
    for (const Case& c : cases) {
        row = {};
        row.EnemySpawnChance = 1.0f;
        RunGameChunkGenerator generator = Make(Configs({{1, 0, c.written}}));
        g_lines = {0, 0, 0};
        g_values = {1.0f, 1.0f, 0.0f, 0.9f, 0.9f, 0.9f};  // only the last row gets its obstacle; no pickups
        generator.MoveNext();
        ASSERT_EQ(generator.Current()->Objects().size(), 1u);
        EXPECT_EQ(generator.Current()->Objects()[0].Position, (Chunk::CellPosition{2, 0}));
        EXPECT_EQ(generator.Next()->Mask(0, 0), c.written) << "row 2 + 1 is the next chunk's row 0";

        row.ItemChance = 1.0f;  // the next chunk: every line draw is 0; only row 0 may get a hazard
        g_lines.clear();
        g_values = {0.0f, 1.0f, 1.0f};
        generator.MoveNext();
        bool hazard = false;
        bool pickup = false;
        for (const Chunk::Cell& cell : generator.Current()->Objects()) {
            if (cell.Position == Chunk::CellPosition{0, 0}) {
                (cell.Type == ECellType::Obstacle ? hazard : pickup) = true;
            }
        }
        EXPECT_EQ(hazard, c.hazard) << "hazard on claim " << static_cast<int>(c.written);
        EXPECT_EQ(pickup, c.pickup && !c.hazard) << "pickup on claim " << static_cast<int>(c.written);
    }
}

TEST_F(TrackGenerationTest, ARowWithBothLinesBlockedReceivesNothing) {
    row.EnemySpawnChance = 1.0f;
    row.ItemChance = 1.0f;
    RunGameChunkGenerator generator = Make(Configs({{1, 0, EClaim::Blocked}, {1, 1, EClaim::Blocked}}));
    generator.MoveNext();
    for (const Chunk::Cell& cell : generator.Current()->Objects()) {
        EXPECT_NE(cell.Position.x, 1) << "row 1 is blocked in both lines";
    }
}

TEST_F(TrackGenerationTest, ALineOffsetWrapsAcrossTheTwoLanes) {
    struct Case {
        std::uint8_t lineOffset;
        int line;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{4, 0}}) {
        row.EnemySpawnChance = 1.0f;
        RunGameChunkGenerator generator = Make(Configs({{1, c.lineOffset, EClaim::PowerUp}}));
        g_lines = {0};
        g_values = {0.0f, 0.9f, 0.9f};
        generator.MoveNext();
        EXPECT_EQ(generator.Current()->Mask(1, c.line), EClaim::PowerUp) << static_cast<int>(c.lineOffset);
    }
}

TEST_F(TrackGenerationTest, ConfigsMustNameEveryKindOnce) {
    auto getRow = [] { return RunGameEntity{}; };
    std::vector<ClaimConfig> duplicate = Configs();
    duplicate.push_back({ECellType::Enemy, {}});
    EXPECT_THROW(RunGameChunkGenerator(3, getRow, duplicate), std::invalid_argument);
    std::vector<ClaimConfig> missing = Configs();
    missing.pop_back();
    EXPECT_THROW(RunGameChunkGenerator(3, getRow, missing), std::invalid_argument);
    EXPECT_THROW(RunGameChunkGenerator(0, getRow, Configs()), std::invalid_argument);
}

TEST_F(TrackGenerationTest, TheSettingsAreReadOncePerChunk) {
    int reads = 0;
    RunGameChunkGenerator generator(
        3,
        [&] {
            ++reads;
            return row;
        },
        Configs());
    generator.SetRandomSource(Scripted());
    for (int i = 0; i < 4; ++i) {
        generator.MoveNext();
    }
    EXPECT_EQ(reads, 4);
}

}  // namespace
