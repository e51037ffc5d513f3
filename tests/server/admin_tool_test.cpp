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

}  // namespace
}  // namespace pt::server::testing
