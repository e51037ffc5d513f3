// The games service's boards on the store itself, with a clock a test can stop.

#include <gtest/gtest.h>

#include "server/games/games_service.h"
#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

// The store of a TestDatabase, opened in this process.
std::unique_ptr<store::Database> Open(const TestDatabase& db) {
    std::string path = db.Address();
    if (path.starts_with("sqlite:")) path = path.substr(7);
    return store::OpenDatabase({.path = path, .indexedChildren = {"ScoreCount"}});
}

// Reports within one millisecond rank in report order: the clock cannot tell them apart.
TEST(GamesBoard, EqualScoresInOneMillisecondRankInReportOrder) {
    TempFolder folder;
    TestDatabase db(folder / "");
    const auto store = Open(db);
    games::GamesService games(*store, [] { return std::int64_t{1'700'000'000'000}; });
    std::vector<std::string> players;
    for (int i = 0; i < 12; ++i) {
        const json account = games.SignIn("tie" + std::to_string(i), "tie-secret-0123456789-" + std::to_string(i));
        players.push_back(account["playerId"]);
        games.ReportScore("ties", players.back(), 500);
    }
    games.ReportScore("ties", players[3], 400);  // not better: keeps its place
    const json top = games.Top("ties", 30);
    ASSERT_EQ(top["entries"].size(), players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(top["entries"][i]["playerId"], players[i]) << "rank " << i + 1;
        EXPECT_EQ(games.PlayerScore("ties", players[i])["rank"], i + 1);
    }
    // A better score reported later ranks above the ties; it is no longer one of them.
    games.ReportScore("ties", players[5], 600);
    EXPECT_EQ(games.Top("ties", 1)["entries"][0]["playerId"], players[5]);
    EXPECT_EQ(games.PlayerScore("ties", players[6])["rank"], 7);
    store->Stop();
}

}  // namespace
}  // namespace pt::server::testing
