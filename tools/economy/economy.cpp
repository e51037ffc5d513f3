/*
 * Turns tuning tables and raw bot output into the numbers of a report. A set of tables starts as
 * the built-in one and is overlaid key by key with checked values, and its mini-game part can be
 * dumped to one text for comparing sets. Bot output is parsed into results, results are condensed
 * into a summary, and a coins-per-minute rate drives a simulation that buys eggs one at a time.
 * The functions share no mutable state, so the caller carries each result to the next step.
 */
#include "tools/economy/economy.h"

#include "common/remote_config.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <stdexcept>

namespace economy {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kKeys[] = {"RunGameConfig98", "StackGameConfigNew", "FutureTwistConfigNew",
                                 "EggPriceConfig",  "EggUnlockConfig",    "DefaultConfig"};
constexpr const char* kGameKeys[] = {"RunGameConfig98", "StackGameConfigNew", "FutureTwistConfigNew"};
constexpr int kOpenSlots = 3;  // of four; one is locked for coins

// Interpolates linearly between neighbouring values, which must already be ascending. For 12
// values and q = 0.1 the position is 1.1, so the result is sorted[1] plus a tenth of the step to
// sorted[2]. At q = 1 `hi` is held at the last index.
double Quantile(std::vector<double> sorted, double q) {
    if (sorted.empty()) return 0;
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

// Matches the key only at the line's start or after a space, so "score" is not found inside a
// longer name. A leading plus is skipped and fractions are rounded: "coins=+12.6" gives 13. A
// missing key throws, which ParseResult turns into no result.
long Field(const std::string& line, const std::string& key) {
    const std::regex re("(?:^| )" + key + "=\\+?(-?[0-9.]+)");
    std::smatch m;
    if (!std::regex_search(line, m, re)) throw std::invalid_argument(key);
    return std::lround(std::stod(m[1]));
}

}  // namespace

Tables BuiltInTables() {
    Tables tables;
    for (const char* key : kKeys) tables[key] = json::parse(pt::common::remote_config::InitialText(key));
    return tables;
}

Tables TablesFrom(const std::string& text, const std::string& source) {
    const json given = json::parse(text, nullptr, false);
    if (given.is_discarded() || !given.is_object()) {
        throw std::invalid_argument(source + " is not a JSON object of tuning tables");
    }
    const json& values = given.contains("values") && given["values"].is_object() ? given["values"] : given;
    // Starting from the built-in set keeps the result complete: a key the text leaves out keeps
    // its built-in table.
    Tables tables = BuiltInTables();
    for (const auto& [key, value] : values.items()) {
        if (!pt::common::remote_config::IsKnownKey(key)) {
            throw std::invalid_argument(source + ": '" + key.substr(0, 40) + "' is not a tuning table key");
        }
        const json table = value.is_string() ? json::parse(value.get<std::string>(), nullptr, false) : value;
        if (table.is_discarded()) throw std::invalid_argument(source + ": " + key + " is not JSON");
        // Validate is given a plain json, so the ordered table is converted by way of its text;
        // the ordered one is what gets stored.
        if (const auto fault = pt::common::remote_config::Validate(key, nlohmann::json::parse(table.dump()))) {
            throw std::invalid_argument(source + ": " + *fault);
        }
        tables[key] = table;
    }
    return tables;
}

// The fixed key order makes equal tables give equal text. The egg tables are left out, so two sets
// that differ only in egg prices or hatching times compare equal here.
std::string GameTablesText(const Tables& tables) {
    std::string text;
    for (const char* key : kGameKeys) text += tables.at(key).dump() + "\n";
    return text;
}

std::string RecordFileOf(const std::string& key) {
    if (key == "RunGameConfig98") return "ConfigData.Remote.Games.RunGameConfig";
    if (key == "StackGameConfigNew") return "ConfigData.Remote.Games.StackGameConfig";
    if (key == "FutureTwistConfigNew") return "ConfigData.Remote.Games.FutureTwistGameConfig";
    return "ConfigData.Remote." + key;
}

// Leaves `skill` and `seed` at their defaults; the caller knows them and fills them in.
std::optional<GameResult> ParseResult(const std::string& game, const std::string& output) {
    const std::string tag = "autoplay " + game + ": ";
    const std::size_t at = output.find(tag);
    if (at == std::string::npos) return std::nullopt;
    // If no newline follows, find returns npos; the length stays huge after the subtractions and
    // substr stops at the end of the output.
    const std::string line = output.substr(at + tag.size(), output.find('\n', at) - at - tag.size());
    if (line.rfind("failed", 0) == 0) return std::nullopt;
    try {
        GameResult r{.game = game, .ok = true};
        r.score = Field(line, "score");
        r.coins = Field(line, "coins");
        const std::regex seconds(" seconds=([0-9.]+)");
        std::smatch m;
        if (!std::regex_search(line, m, seconds)) return std::nullopt;
        r.seconds = std::stod(m[1]);
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Summary Summarise(const std::vector<GameResult>& results) {
    Summary s;
    std::vector<double> scores;
    double seconds = 0, coins = 0;
    for (const GameResult& r : results) {
        if (!r.ok) {
            ++s.failed;
            continue;
        }
        scores.push_back(static_cast<double>(r.score));
        seconds += r.seconds;
        coins += static_cast<double>(r.coins);
    }
    s.games = static_cast<int>(scores.size());
    // Guards the divisions below against a count of zero; `failed` is already set.
    if (scores.empty()) return s;
    std::sort(scores.begin(), scores.end());
    s.scoreP10 = Quantile(scores, 0.1);
    s.scoreMedian = Quantile(scores, 0.5);
    s.scoreP90 = Quantile(scores, 0.9);
    for (double v : scores) s.scoreMean += v / static_cast<double>(scores.size());
    s.secondsMean = seconds / static_cast<double>(s.games);
    // A ratio of totals, so long rounds weigh more: 60 coins in 60 s and none in 180 s give 15 per
    // minute, not the 30 that averaging the two rates would.
    s.coinsPerMinute = seconds > 0 ? coins / (seconds / 60.0) : 0;
    return s;
}

std::vector<Milestone> Progression(const Tables& tables, const Roster& roster, double coinsPerMinute) {
    // Prices by the number of eggs already bought in a slot, sorted by EggNumber.
    std::vector<std::pair<long, long>> rows;
    for (const auto& row : tables.at("EggPriceConfig").at("Values")) {
        rows.emplace_back(row.at("EggNumber").get<long>(), row.at("Price").get<long>());
    }
    std::sort(rows.begin(), rows.end());
    // Past the last row the last price goes on applying.
    const auto price = [&](int bought) {
        return rows.at(static_cast<std::size_t>(std::clamp(bought, 0, static_cast<int>(rows.size()) - 1))).second;
    };
    const json& unlock = tables.at("EggUnlockConfig");
    const double hours[] = {unlock.at("BronzeEggTimeInSeconds").get<double>() / 3600.0,
                            unlock.at("SilverEggTimeInSeconds").get<double>() / 3600.0,
                            unlock.at("GoldEggTimeInSeconds").get<double>() / 3600.0};
    // Still to be won, by rarity; the start's characters and free eggs are common ones.
    double left[] = {static_cast<double>(roster.common - roster.ownedAtStart - roster.freeEggs), static_cast<double>(roster.rare),
                     static_cast<double>(roster.legendary)};

    const int total = roster.Total();
    const int start = roster.ownedAtStart + roster.freeEggs;
    // With the default roster these are 3, 6 and 12 characters, from a start of 2. Coins, owned
    // characters and slots carry over from goal to goal, so each milestone's figures count from
    // the start.
    const std::vector<std::pair<std::string, int>> goals = {
        {"first egg", start + 1}, {"half roster", (total + 1) / 2}, {"whole roster", total}};
    std::vector<Milestone> out;
    std::vector<int> boughtInSlot(kOpenSlots, 0);
    std::vector<double> slotHours(kOpenSlots, 0.0);
    long coins = 0;
    int owned = start;
    for (const auto& [name, characters] : goals) {
        while (owned < characters) {
            // The cheapest slot; of equal prices the one that hatches soonest.
            int best = 0;
            for (int s = 1; s < kOpenSlots; ++s) {
                const long a = price(boughtInSlot[static_cast<std::size_t>(s)]);
                const long b = price(boughtInSlot[static_cast<std::size_t>(best)]);
                if (a < b || (a == b && slotHours[static_cast<std::size_t>(s)] < slotHours[static_cast<std::size_t>(best)])) {
                    best = s;
                }
            }
            // Charges the current price, then moves this slot one step up its own price list. With
            // prices 100 and 200 the first three eggs cost 100 each, one per slot, and the fourth
            // 200.
            coins += price(boughtInSlot[static_cast<std::size_t>(best)]++);
            // The egg's rarity is a character's still to be won, each equally likely: its
            // expected hatching, and the expected characters left.
            const double remaining = left[0] + left[1] + left[2];
            double expected = 0;
            // With 4, 4 and 2 characters left, the egg takes 0.4 bronze, 0.4 silver and 0.2 gold
            // times, and the counts then fall to 3.6, 3.6 and 1.8, one character fewer in all.
            for (int r = 0; r < 3; ++r) expected += remaining > 0 ? hours[r] * left[r] / remaining : 0;
            for (double& l : left) l -= remaining > 0 ? l / remaining : 0;
            slotHours[static_cast<std::size_t>(best)] += expected;
            ++owned;
        }
        // Slots hatch side by side, so the wait is that of the busiest slot, not the sum. Without
        // income the play time is infinite, which the report prints as "never".
        out.push_back({.name = name,
                       .characters = characters,
                       .coins = coins,
                       .playMinutes = coinsPerMinute > 0 ? static_cast<double>(coins) / coinsPerMinute : INFINITY,
                       .hatchHours = *std::max_element(slotHours.begin(), slotHours.end())});
    }
    return out;
}

}  // namespace economy
