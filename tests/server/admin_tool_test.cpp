// pockettrio-admin against a running server: each command reaches its endpoint, refusals exit 1.

#include <gtest/gtest.h>

#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

TEST(AdminTool, CommandsReachTheServer) {
    if (!std::filesystem::exists(AdminTool())) GTEST_SKIP() << "pockettrio-admin is not built";
    ServerProcess server;
    server.Start();
    TempFolder folder;
    const std::string good = (folder / "good.json").string();
    const std::string bad = (folder / "bad.json").string();
    std::ofstream(good) << R"({"SecondsOfReduceTheHatchTimeByAds":60,"SoftSlotPrice":5})";
    std::ofstream(bad) << R"({"SecondsOfReduceTheHatchTimeByAds":60,"SoftSlotPrice":-5})";

    EXPECT_EQ(Admin(server, "config upload DefaultConfig " + good).status, 0);
    const ToolRun shown = Admin(server, "config show");
    EXPECT_NE(shown.out.find("\\\"SoftSlotPrice\\\":5"), std::string::npos) << shown.out;
    const ToolRun refused = Admin(server, "config upload DefaultConfig " + bad);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("DefaultConfig: SoftSlotPrice: must not be negative"), std::string::npos) << refused.out;

    EXPECT_EQ(Admin(server, "period set 5000").status, 0);
    EXPECT_EQ(Admin(server, "period reset").status, 0);
    EXPECT_EQ(Admin(server, "push send --to all --type send_event --data a=b").status, 0);
    EXPECT_EQ(Admin(server, "push send --to all --type nonsense").status, 1);
    const ToolRun counts = Admin(server, "analytics counts --since 0");
    EXPECT_EQ(counts.status, 0);
    EXPECT_NE(counts.out.find("\"counts\""), std::string::npos) << counts.out;
    EXPECT_EQ(Admin(server, "period set yesterday").status, 2);
}

// What an operator looks up from a shell: a player by name, their page, a correction, the log.
TEST(AdminTool, PlayerLookupCorrectionAndAudit) {
    if (!std::filesystem::exists(AdminTool())) GTEST_SKIP() << "pockettrio-admin is not built";
    ServerProcess server;
    server.Start();
    httplib::Client client = server.Client();
    const json guest = Json(client.Post("/v1/auth/guest", "", "application/json"));
    const std::string id = guest["user"]["userId"];
    ASSERT_EQ(client.Patch("/v1/auth/user", Bearer(guest["idToken"]), R"({"displayName":"Mo & Jo"})", "application/json")->status,
              200);

    const ToolRun found = Admin(server, "player find 'Mo &' --limit 5");
    EXPECT_EQ(found.status, 0) << found.out;
    EXPECT_NE(found.out.find(id), std::string::npos) << found.out;
    EXPECT_EQ(Admin(server, "player find Jo").out.find(id), std::string::npos);
    EXPECT_EQ(Admin(server, "player coins " + id + " 250").status, 0);
    const ToolRun shown = Admin(server, "player show " + id);
    EXPECT_NE(shown.out.find(R"("CurrencyCount": 250)"), std::string::npos) << shown.out;
    EXPECT_EQ(Admin(server, "player coins " + id + " many").status, 2);
    EXPECT_EQ(Admin(server, "player show ../config").status, 2);
    EXPECT_EQ(Admin(server, "player show nobody").status, 1);
    const ToolRun audit = Admin(server, "audit --limit 1");
    EXPECT_EQ(audit.status, 0);
    EXPECT_NE(audit.out.find("PUT /v1/admin/players/coins"), std::string::npos) << audit.out;
    EXPECT_EQ(Admin(server, "audit --since 5").status, 2);
    EXPECT_NE(Admin(server, "analytics counts --since 0 --by-day").out.find("\"days\""), std::string::npos);
}

// Guests who never played online (no record, no score) go; those with either stay.
TEST(AdminTool, GuestsPruneRemovesOnlyGuestsWithNothingStored) {
    if (!std::filesystem::exists(AdminTool())) GTEST_SKIP() << "pockettrio-admin is not built";
    ServerProcess server;
    server.Start();
    httplib::Client client = server.Client();
    const auto guest = [&] { return Json(client.Post("/v1/auth/guest", "", "application/json")); };
    const json idle = guest();
    const json saver = guest();
    const json scorer = guest();
    const std::string saverId = saver["user"]["userId"];
    const std::string scorerId = scorer["user"]["userId"];
    ASSERT_EQ(client
                  .Put("/v1/tree/Users/" + saverId, Bearer(saver["idToken"]),
                       json{{"Id", saverId}, {"Version", 1}, {"CurrencyCount", 5}}.dump(), "application/json")
                  ->status,
              200);
    ASSERT_EQ(client
                  .Put("/v1/tree/Scores/Run/" + scorerId, Bearer(scorer["idToken"]),
                       json{{"Id", scorerId}, {"ScoreCount", 3}, {"Name", "s"}, {"TimeStamp", 1}}.dump(), "application/json")
                  ->status,
              200);
    ASSERT_EQ(client.Get("/v1/auth/user", Bearer(idle["idToken"]))->status, 200);

    EXPECT_NE(Admin(server, "guests prune --older-than 30").out.find(R"("removed": 0)"), std::string::npos) << "none that old";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const ToolRun pruned = Admin(server, "guests prune --older-than 0");
    EXPECT_EQ(pruned.status, 0);
    EXPECT_NE(pruned.out.find(R"("removed": 1)"), std::string::npos) << pruned.out;
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(idle["idToken"]))->status, 401) << "its sessions went with it";
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(saver["idToken"]))->status, 200);
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(scorer["idToken"]))->status, 200);
    EXPECT_EQ(Admin(server, "guests prune --older-than soon").status, 2);
}

}  // namespace
}  // namespace pt::server::testing
