// pockettrio-trackstats: generates chunks under each row of the Run tuning table (the shipped one,
// or a JSON file of the same shape) with the scene's claim masks, and prints per row how often each
// cell kind comes out next to the chance the row asks for, and the share of rows a runner passes
// without changing lanes.
//
//   pockettrio-trackstats [--chunks N] [--seed S] [--table FILE.json]
//
// Frequencies are per chunk row: a row asks for an obstacle with EnemySpawnChance, but claims keep
// some rows from rolling at all, so what comes out is lower. "Keep lane" follows a runner that
// starts in the Left lane and changes only when a hazard is in its lane: an obstacle in its own
// lane, an enemy in the other lane (enemies jump across as the runner nears).

#include "game/config/embed_configs.h"
#include "game/config/game_configs.h"
#include "game/games/run/trackgeneration/chunk_generator.h"
#include "game/scenes/run/run_templates.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

using ConfigData::Remote::Games::RunGameConfig;
using ConfigData::Remote::Games::RunGameEntity;
using namespace Games::Run::TrackGeneration;

std::mt19937_64 g_engine;

ChunkGenerator::RandomSource ToolRandom() {
    return {[](int min, int maxExclusive) { return std::uniform_int_distribution<int>(min, maxExclusive - 1)(g_engine); },
            [] {
                // Both ends included, as the game's real draws.
                return static_cast<float>(std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(g_engine)) /
                       static_cast<float>(1u << 24);
            }};
}

struct Stats {
    std::array<std::uint64_t, 5> kinds{};  // by ECellType
    std::uint64_t rows = 0;
    std::uint64_t keptLane = 0;
};

Stats Measure(const RunGameEntity& row, std::uint64_t chunks) {
    RunGameChunkGenerator generator(
        scenes::run::kChunkLength, [&row] { return row; }, scenes::run::RunClaimConfigs());
    generator.SetRandomSource(ToolRandom());
    Stats stats;
    int lane = 0;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        generator.MoveNext();
        const Chunk& chunk = *generator.Current();
        std::array<int, scenes::run::kChunkLength> danger;
        danger.fill(-1);
        for (const Chunk::Cell& cell : chunk.Objects()) {
            ++stats.kinds[static_cast<std::size_t>(cell.Type)];
            if (cell.Type == ECellType::Obstacle) {
                danger[static_cast<std::size_t>(cell.Position.x)] = cell.Position.y;
            } else if (cell.Type == ECellType::Enemy) {
                danger[static_cast<std::size_t>(cell.Position.x)] = 1 - cell.Position.y;
            }
        }
        for (const int hazardLane : danger) {
            ++stats.rows;
            if (hazardLane == lane) {
                lane = 1 - lane;
            } else {
                ++stats.keptLane;
            }
        }
    }
    return stats;
}

RunGameConfig LoadTable(const std::string& path) {
    if (path.empty()) {
        return ConfigData::Remote::EmbedConfigs::RunGameConfig();
    }
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    RunGameConfig config;
    from_json(nlohmann::ordered_json::parse(in), config);
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t chunks = 100000;
    std::uint64_t seed = 1;
    std::string table;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "--chunks" && hasValue) {
                chunks = std::stoull(argv[++i]);
            } else if (arg == "--seed" && hasValue) {
                seed = std::stoull(argv[++i]);
            } else if (arg == "--table" && hasValue) {
                table = argv[++i];
            } else {
                fmt::print(stderr, "usage: pockettrio-trackstats [--chunks N] [--seed S] [--table FILE.json]\n");
                return 2;
            }
        }
        g_engine.seed(seed);
        const RunGameConfig config = LoadTable(table);
        fmt::print("{} chunks of {} rows per tuning row; per chunk row: measured (asked)\n", chunks, scenes::run::kChunkLength);
        fmt::print("{:>5}  {:>17}  {:>17}  {:>17}  {:>17}  {:>9}  {:>10}\n", "", "Obstacle", "Enemy", "Shield", "Point", "empty",
                   "keep lane");
        for (std::size_t r = 0; r < config.Values.size(); ++r) {
            const RunGameEntity& row = config.Values[r];
            const Stats s = Measure(row, chunks);
            const auto share = [&](ECellType t) {
                return static_cast<double>(s.kinds[static_cast<std::size_t>(t)]) / static_cast<double>(s.rows);
            };
            const double placed = share(ECellType::Obstacle) + share(ECellType::Enemy);
            fmt::print(
                "row {:<2} {:>7.4f} ({:>6.3f})  {:>7.4f} ({:>6.3f})  {:>7.4f} ({:>6.3f})  {:>7.4f} ({:>6.3f})  {:>9.4f}  "
                "{:>10.4f}\n",
                r + 1, share(ECellType::Obstacle), row.EnemySpawnChance, share(ECellType::Enemy), row.Enemy2SpawnChance,
                share(ECellType::Shield), row.PowerupChance, share(ECellType::Point), row.ItemChance, 1.0 - placed,
                static_cast<double>(s.keptLane) / static_cast<double>(s.rows));
        }
    } catch (const std::exception& e) {
        fmt::print(stderr, "pockettrio-trackstats: {}\n", e.what());
        return 1;
    }
    return 0;
}
