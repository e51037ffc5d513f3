#pragma once
// The economy model of pockettrio-economy: the tuning tables a report is made with, the bots' game
// results, their statistics per mini-game and skill, and the play time to a roster of characters.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace economy {

// The six tables by remote key ("RunGameConfig98", "EggPriceConfig", ...), each a JSON value.
using Tables = std::map<std::string, nlohmann::ordered_json>;

// The built-in tables.
Tables BuiltInTables();
// `text` as a server serves it ({"values": {KEY: JSON text}}) or as a file holds it ({KEY: table
// or JSON text}), over the built-in tables. Throws std::invalid_argument naming the key and fault
// for an unknown key or a table the game cannot run on.
Tables TablesFrom(const std::string& text, const std::string& source);
// The three mini-game tables, as one text: games under equal texts need not be played twice.
std::string GameTablesText(const Tables& tables);

// The record file each key's local copy is kept in ("ConfigData.Remote.Games.RunGameConfig").
std::string RecordFileOf(const std::string& key);

struct GameResult {
    std::string game;  // run, stackjump, futuretwist
    double skill = 0;
    std::uint64_t seed = 0;
    bool ok = false;
    long score = 0;
    long coins = 0;
    double seconds = 0;  // the round's length in game time
};

// Reads "autoplay GAME: score=S ... seconds=T ... coins=+C ..." from a bot's output.
std::optional<GameResult> ParseResult(const std::string& game, const std::string& output);

struct Summary {
    int games = 0;
    int failed = 0;
    double scoreP10 = 0, scoreMedian = 0, scoreP90 = 0, scoreMean = 0;
    double secondsMean = 0;
    double coinsPerMinute = 0;  // all coins over all play, per minute
};
Summary Summarise(const std::vector<GameResult>& results);

// The roster (characters by rarity) and the player's start: owned characters and hatched eggs.
struct Roster {
    int common = 6, rare = 4, legendary = 2;
    int ownedAtStart = 1;  // the first character
    int freeEggs = 1;      // the hatched egg a new player finds in the first slot
    int Total() const { return common + rare + legendary; }
};

struct Milestone {
    std::string name;    // "first egg", "half roster", "whole roster"
    int characters = 0;  // owned once it is reached
    long coins = 0;      // coins to spend on the way (eggs and, when cheaper in time, the slot)
    double playMinutes = 0;
    double hatchHours = 0;  // the hatching it waits for at least, with every open slot busy
};

// The cheapest way to the milestones with the three open slots (opening the coin-locked slot costs
// coins and saves no coins), at `coinsPerMinute`.
std::vector<Milestone> Progression(const Tables& tables, const Roster& roster, double coinsPerMinute);

}  // namespace economy
