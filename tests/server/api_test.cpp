// The /v1 API over HTTP against the real server binary.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <random>
#include <set>

#include "common/remote_config.h"
#include "common/time.h"
#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

struct Session {
    std::string token;
    std::string refresh;
    std::string userId;
};

Session GuestSignIn(httplib::Client& client) {
    const json body = Json(client.Post("/v1/auth/guest", "", "application/json"));
    return {body.at("idToken"), body.at("refreshToken"), body.at("user").at("userId")};
}

httplib::Headers Admin() { return Bearer(kAdminKey); }

json ScoreEntry(const std::string& id, int score, const std::string& name = "p") {
    return {{"Id", id}, {"ScoreCount", score}, {"Name", name}, {"TimeStamp", {{"$serverTime", true}}}};
}

json CoinRecord(const std::string& id, int coins) {
    return {{"Id", id}, {"Version", 1}, {"CurrencyCount", coins}};
}

// One server for the tests that do not restart it.
class ApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ServerProcess({"--max-body-bytes", "65536"});
        server->Start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    httplib::Client client = server->Client();
    static ServerProcess* server;
};

ServerProcess* ApiTest::server = nullptr;

TEST_F(ApiTest, HealthAndUnknownEndpointsAnswerJson) {
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(json::parse(health->body)["status"], "ok");

    auto missing = client.Get("/v1/nothing-here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(json::parse(missing->body)["error"]["code"], "not_found");
}

TEST_F(ApiTest, GuestSignInProfileAndRefresh) {
    const json signedIn = Json(client.Post("/v1/auth/guest", "", "application/json"));
    EXPECT_EQ(signedIn["user"], Json(client.Get("/v1/auth/user", Bearer(signedIn["idToken"]))));  // as stored
    const Session s = GuestSignIn(client);
    const json user = Json(client.Get("/v1/auth/user", Bearer(s.token)));
    EXPECT_EQ(user["userId"], s.userId);
    EXPECT_EQ(user["displayName"], "");
    EXPECT_EQ(user["providerId"], "guest");
    EXPECT_TRUE(user["photoUrl"].is_null());

    auto renamed = client.Patch("/v1/auth/user", Bearer(s.token), R"({"displayName":"Zoë"})", "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200);
    EXPECT_EQ(Json(client.Get("/v1/auth/user", Bearer(s.token)))["displayName"], "Zoë");

    const json refreshBody = {{"refreshToken", s.refresh}};
    auto refreshed = client.Post("/v1/auth/refresh", refreshBody.dump(), "application/json");
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200);
    const json next = json::parse(refreshed->body);
    EXPECT_NE(next["idToken"], s.token);
    EXPECT_EQ(next["user"]["userId"], s.userId);
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(next["idToken"]))->status, 200);
    // A refresh token is spent by its refresh.
    EXPECT_EQ(client.Post("/v1/auth/refresh", refreshBody.dump(), "application/json")->status, 401);

    EXPECT_EQ(client.Get("/v1/auth/user")->status, 401);
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer("not-a-token"))->status, 401);
    EXPECT_EQ(server->Log().find(s.token), std::string::npos) << "a token reached the log";
}

TEST_F(ApiTest, GamesAccountCodeSignsInToTheSameUser) {
    const json account = {{"name", "Ana"}, {"secret", "device-secret-0123456789"}};
    const json first = Json(client.Post("/v1/games/signin", account.dump(), "application/json"));
    ASSERT_TRUE(first.contains("serverAuthCode")) << first.dump();
    const std::string code = first["serverAuthCode"];

    const json signedIn = Json(client.Post("/v1/auth/games", json{{"serverAuthCode", code}}.dump(), "application/json"));
    ASSERT_TRUE(signedIn.contains("idToken")) << signedIn.dump();
    EXPECT_EQ(signedIn["user"]["displayName"], "Ana");
    EXPECT_EQ(signedIn["user"]["providerId"], "games");

    // A code is good once.
    EXPECT_EQ(client.Post("/v1/auth/games", json{{"serverAuthCode", code}}.dump(), "application/json")->status, 401);

    // Signing in to the same account again gives a fresh code for the same cloud user.
    const json again = Json(client.Post("/v1/games/signin", account.dump(), "application/json"));
    EXPECT_EQ(again["playerId"], first["playerId"]);
    const json second = Json(client.Post("/v1/auth/games", json{{"serverAuthCode", again["serverAuthCode"]}}.dump(),
                                         "application/json"));
    EXPECT_EQ(second["user"]["userId"], signedIn["user"]["userId"]);
    // A signed-in account asks for another code with its player token.
    const json fresh = Json(client.Post("/v1/games/authcode", Bearer(again["playerToken"]), "", "application/json"));
    EXPECT_EQ(client.Post("/v1/auth/games", json{{"serverAuthCode", fresh["serverAuthCode"]}}.dump(), "application/json")
                  ->status,
              200);
    EXPECT_EQ(client.Post("/v1/games/authcode", Bearer("forged"), "", "application/json")->status, 401);

    const json stolen = {{"name", "Ana"}, {"secret", "someone-elses-secret-000"}};
    EXPECT_EQ(client.Post("/v1/games/signin", stolen.dump(), "application/json")->status, 401);

    // A secret that already holds a name starts no second account, and the first is untouched.
    const auto shared =
        client.Post("/v1/games/signin", json{{"name", "Bea"}, {"secret", account["secret"]}}.dump(), "application/json");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->status, 409) << shared->body;
    EXPECT_EQ(json::parse(shared->body)["error"]["code"], "secret_in_use");
    EXPECT_EQ(Json(client.Post("/v1/games/signin", account.dump(), "application/json"))["playerId"], first["playerId"]);
}

TEST_F(ApiTest, TreeKeepsUsersToTheirOwnRecords) {
    const Session me = GuestSignIn(client);
    const Session other = GuestSignIn(client);
    const std::string mine = "/v1/tree/Users/" + me.userId;
    const std::string theirs = "/v1/tree/Users/" + other.userId;

    ASSERT_EQ(client.Put(mine, Bearer(me.token), CoinRecord(me.userId, 40).dump(), "application/json")->status, 200);
    EXPECT_EQ(Json(client.Get(mine, Bearer(me.token)))["CurrencyCount"], 40);
    // Read after a read on the same pooled connection still sees the newest write.
    ASSERT_EQ(client.Put(mine, Bearer(me.token), CoinRecord(me.userId, 41).dump(), "application/json")->status, 200);
    EXPECT_EQ(Json(client.Get(mine, Bearer(me.token)))["CurrencyCount"], 41);

    EXPECT_EQ(client.Get(theirs, Bearer(me.token))->status, 403);
    EXPECT_EQ(client.Put(theirs, Bearer(me.token), CoinRecord(other.userId, 9).dump(), "application/json")->status, 403);
    EXPECT_EQ(client.Put(theirs, Bearer(me.token), CoinRecord(me.userId, 9).dump(), "application/json")->status, 403);
    EXPECT_TRUE(Json(client.Get(theirs, Bearer(other.token))).is_null()) << "the refused write changed nothing";

    const std::pair<std::string, std::string> refused[] = {
        {"/v1/tree/Users", "{}"},
        {"/v1/tree/ServerTime", "1"},
        {"/v1/tree/Secrets/x", "1"},
        {"/v1/tree/Scores/Chess/" + me.userId, ScoreEntry(me.userId, 1).dump()},
        {"/v1/tree/Scores/Run/" + other.userId, ScoreEntry(other.userId, 1).dump()},
    };
    for (const auto& [path, body] : refused) {
        EXPECT_EQ(client.Put(path, Bearer(me.token), body, "application/json")->status, 403) << path;
    }
    EXPECT_EQ(client.Get("/v1/tree/", Bearer(me.token))->status, 403);
    EXPECT_EQ(client.Get("/v1/tree/Users", Bearer(me.token))->status, 403);
    EXPECT_EQ(client.Get("/v1/tree/ServerTime", Bearer(me.token))->status, 200);
    EXPECT_EQ(client.Get("/v1/tree/Scores/Run", Bearer(me.token))->status, 200);
    EXPECT_EQ(client.Get("/v1/tree/Users/" + me.userId)->status, 401);
}

TEST_F(ApiTest, TreeRefusesRecordsOfTheWrongShape) {
    const Session me = GuestSignIn(client);
    const std::string user = "/v1/tree/Users/" + me.userId;
    const std::string score = "/v1/tree/Scores/StackJump/" + me.userId;
    json extra = CoinRecord(me.userId, 1);
    extra["Admin"] = true;
    json badCoins = CoinRecord(me.userId, 1);
    badCoins["CurrencyCount"] = "lots";
    json noName = ScoreEntry(me.userId, 3);
    noName.erase("Name");
    json negative = ScoreEntry(me.userId, -3);
    json hugeCoins = CoinRecord(me.userId, 1);
    hugeCoins["CurrencyCount"] = 1LL << 40;
    const std::pair<std::string, json> cases[] = {
        {user, json::array({1, 2})},     {user, extra},    {user, badCoins},
        {user, CoinRecord("someone", 1)}, {user, hugeCoins}, {score, noName},
        {score, negative},               {score, ScoreEntry("someone", 3)},
    };
    for (const auto& [path, body] : cases) {
        auto res = client.Put(path, Bearer(me.token), body.dump(), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << path << " " << body.dump();
        EXPECT_TRUE(json::parse(res->body)["error"]["message"].is_string());
    }
}

TEST_F(ApiTest, ServerTimePlaceholderIsReplacedByTheServerClock) {
    const Session me = GuestSignIn(client);
    const std::int64_t before = common::UnixMillisNow();
    const std::string path = "/v1/tree/Scores/Run/" + me.userId;
    auto put = client.Put(path, Bearer(me.token), ScoreEntry(me.userId, 12, "Me").dump(), "application/json");
    ASSERT_EQ(put->status, 200) << put->body;
    const std::int64_t after = common::UnixMillisNow();
    const json stored = Json(client.Get(path, Bearer(me.token)));
    ASSERT_TRUE(stored["TimeStamp"].is_number_integer()) << stored.dump();
    EXPECT_GE(stored["TimeStamp"].get<std::int64_t>(), before);
    EXPECT_LE(stored["TimeStamp"].get<std::int64_t>(), after);

    // The coin record's version is stamped the same way, on its own path.
    const std::string user = "/v1/tree/Users/" + me.userId;
    ASSERT_EQ(client.Put(user, Bearer(me.token), CoinRecord(me.userId, 5).dump(), "application/json")->status, 200);
    ASSERT_EQ(client.Put(user + "/Version", Bearer(me.token), R"({"$serverTime":true})", "application/json")->status, 200);
    const json record = Json(client.Get(user, Bearer(me.token)));
    EXPECT_GE(record["Version"].get<std::int64_t>(), before);
    EXPECT_EQ(record["CurrencyCount"], 5);
}

TEST_F(ApiTest, TopFiftyOfTwoHundredComeInAscendingOrder) {
    std::vector<int> scores(200);
    for (int i = 0; i < 200; ++i) scores[static_cast<std::size_t>(i)] = i * 3;
    std::shuffle(scores.begin(), scores.end(), std::mt19937(7));
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const std::string id = "u" + std::to_string(i);
        auto res = client.Put("/v1/tree/Scores/FutureTwist/" + id, Admin(), ScoreEntry(id, scores[i]).dump(),
                              "application/json");
        ASSERT_EQ(res->status, 200) << res->body;
    }
    const Session reader = GuestSignIn(client);
    const json top =
        Json(client.Get("/v1/tree/Scores/FutureTwist?orderBy=ScoreCount&limitToLast=50", Bearer(reader.token)));
    const json& children = top["children"];
    ASSERT_EQ(children.size(), 50u);
    for (std::size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]["value"]["ScoreCount"], static_cast<int>(150 + i) * 3);
        EXPECT_EQ(children[i]["key"], children[i]["value"]["Id"]);
    }

    // A new best moves into the cached reply at once.
    ASSERT_EQ(client.Put("/v1/tree/Scores/FutureTwist/u0", Admin(), ScoreEntry("u0", 10000).dump(), "application/json")
                  ->status,
              200);
    const json after =
        Json(client.Get("/v1/tree/Scores/FutureTwist?orderBy=ScoreCount&limitToLast=50", Bearer(reader.token)));
    EXPECT_EQ(after["children"].back()["key"], "u0");

    const std::string bad[] = {"?orderBy=Name&limitToLast=5", "?limitToLast=5", "?orderBy=ScoreCount&limitToLast=0",
                               "?orderBy=ScoreCount&limitToLast=x"};
    for (const std::string& query : bad) {
        EXPECT_EQ(client.Get("/v1/tree/Scores/FutureTwist" + query, Bearer(reader.token))->status, 400) << query;
    }
}

// Both stores order a field of mixed types alike, and the held reply follows a write in place.
TEST_F(ApiTest, OrderedQueryPutsMissingThenNumbersThenText) {
    const std::pair<const char*, json> children[] = {
        {"a", {{"Other", 1}}},        {"b", {{"ScoreCount", "b"}}}, {"c", {{"ScoreCount", 3}}},
        {"d", {{"ScoreCount", 1.5}}}, {"e", {{"ScoreCount", true}}}, {"f", {{"ScoreCount", "a"}}},
        {"g", {{"ScoreCount", -2}}},  {"h", {{"ScoreCount", 2}}},    {"i", {{"Other", 2}}},
    };
    for (const auto& [key, value] : children) {
        ASSERT_EQ(client.Put(std::string("/v1/tree/Mixed/") + key, Admin(), value.dump(), "application/json")->status, 200);
    }
    const auto keys = [&](int limit) {
        const json reply = Json(
            client.Get("/v1/tree/Mixed?orderBy=ScoreCount&limitToLast=" + std::to_string(limit), Admin()));
        std::string out;
        for (const json& child : reply["children"]) out += child["key"].get<std::string>();
        return out;
    };
    EXPECT_EQ(keys(9), "aigedhcfb");
    EXPECT_EQ(keys(3), "cfb");
    ASSERT_EQ(client.Put("/v1/tree/Mixed/a", Admin(), json{{"ScoreCount", "c"}}.dump(), "application/json")->status, 200);
    EXPECT_EQ(keys(3), "fba");
    EXPECT_EQ(keys(9), "igedhcfba");
}

TEST_F(ApiTest, MalformedOversizedAndTraversalRequestsGet4xx) {
    const Session me = GuestSignIn(client);
    const std::string longKey(200, 'a');
    std::string deep = "/v1/tree";
    for (int i = 0; i < 40; ++i) deep += "/Scores";
    const std::string paths[] = {
        "/v1/tree/Scores/../Users/" + me.userId,
        "/v1/tree/Scores/%2e%2e/Users",
        "/v1/tree/Scores//Run",
        "/v1/tree/Scores/R%00n",
        "/v1/tree/Scores/R%20n",
        "/v1/tree/Scores/" + longKey,
        deep,
        "/v1/tree/Scores/" + std::string(800, 'b'),
    };
    for (const std::string& path : paths) {
        auto res = client.Get(path, Bearer(me.token));
        ASSERT_TRUE(res) << path;
        EXPECT_GE(res->status, 400) << path;
        EXPECT_LT(res->status, 500) << path;
        EXPECT_TRUE(json::parse(res->body)["error"]["message"].is_string()) << path;
    }

    const std::string user = "/v1/tree/Users/" + me.userId;
    std::string nested(100, '[');
    nested += std::string(100, ']');
    const std::string bodies[] = {"{", "not json", "", nested, R"({"Id":"x","bad key":1})"};
    for (const std::string& body : bodies) {
        auto res = client.Put(user, Bearer(me.token), body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body.substr(0, 20) << " " << res->body;
    }

    auto huge = client.Put(user, Bearer(me.token), std::string(70000, ' ') + "{}", "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(json::parse(huge->body)["error"]["code"], "body_too_large");

    EXPECT_EQ(client.Delete(user, Bearer(me.token))->status, 405);
}

TEST_F(ApiTest, BrokenHttpGetsA4xxWithAJsonBody) {
    const std::pair<std::string, std::string> cases[] = {
        {"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 400"},
        {"GET /v1/tree/%zz HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {"GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
        {"PUT /v1/tree/x HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n", "HTTP/1.1 413"},
    };
    for (const auto& [request, status] : cases) {
        const std::string reply = RawExchange(server->Port(), request);
        EXPECT_EQ(reply.rfind(status, 0), 0u) << request.substr(0, 40) << " -> " << reply.substr(0, 80);
        EXPECT_NE(reply.find("{\"error\":{"), std::string::npos) << reply;
    }
    EXPECT_EQ(client.Get("/healthz")->status, 200) << "the server is still there";
}

TEST_F(ApiTest, RemoteConfigStartsBuiltInAndTakesOnlyValidUploads) {
    const Session me = GuestSignIn(client);
    const json all = Json(client.Get("/v1/config", Bearer(me.token)));
    ASSERT_EQ(all["values"].size(), 6u);
    for (const char* key : {"RunGameConfig98", "StackGameConfigNew", "FutureTwistConfigNew", "EggPriceConfig",
                            "EggUnlockConfig", "DefaultConfig"}) {
        ASSERT_TRUE(all["values"][key].is_string()) << key;
        EXPECT_EQ(json::parse(all["values"][key].get<std::string>()), json::parse(common::remote_config::InitialText(key)))
            << key;
    }
    EXPECT_EQ(client.Get("/v1/config")->status, 401);

    json unlock = {{"BronzeEggTimeInSeconds", 60}, {"SilverEggTimeInSeconds", 120}, {"GoldEggTimeInSeconds", 180}};
    auto ok = client.Put("/v1/admin/config/EggUnlockConfig", Admin(), unlock.dump(), "application/json");
    ASSERT_EQ(ok->status, 200) << ok->body;
    const json now = Json(client.Get("/v1/config", Bearer(me.token)));
    EXPECT_EQ(json::parse(now["values"]["EggUnlockConfig"].get<std::string>()), unlock);

    json twist = json::parse(common::remote_config::InitialText("FutureTwistConfigNew"));
    twist["Values"][2]["ObstacleSetMax"] = 5;
    auto refused = client.Put("/v1/admin/config/FutureTwistConfigNew", Admin(), twist.dump(), "application/json");
    ASSERT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("FutureTwistConfigNew: Values[2].ObstacleSetMax"), std::string::npos) << refused->body;

    EXPECT_EQ(client.Put("/v1/admin/config/NoSuchKey", Admin(), "{}", "application/json")->status, 404);
    EXPECT_EQ(client.Put("/v1/admin/config/DefaultConfig", Bearer(me.token), "{}", "application/json")->status, 401);
    EXPECT_EQ(Json(client.Get("/v1/admin/config", Admin()))["values"].size(), 6u);
}

TEST_F(ApiTest, AllTimeLeaderboardKeepsTheBestAndRanks) {
    std::vector<std::string> tokens;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const json account = {{"name", "board" + std::to_string(i)}, {"secret", "secret-secret-secret-" + std::to_string(i)}};
        const json signedIn = Json(client.Post("/v1/games/signin", account.dump(), "application/json"));
        tokens.push_back(signedIn["playerToken"]);
        ids.push_back(signedIn["playerId"]);
    }
    const std::string board = "/v1/games/leaderboards/alltime.test";
    const int reports[][2] = {{0, 50}, {1, 70}, {2, 10}, {0, 40}, {2, 90}};
    for (const auto& [who, score] : reports) {
        auto res = client.Post(board + "/scores", Bearer(tokens[static_cast<std::size_t>(who)]),
                               json{{"score", score}}.dump(), "application/json");
        ASSERT_EQ(res->status, 200) << res->body;
    }
    const json top = Json(client.Get(board + "/top?limit=10", Bearer(tokens[0])));
    ASSERT_EQ(top["entries"].size(), 3u);
    EXPECT_EQ(top["entries"][0]["score"], 90);
    EXPECT_EQ(top["entries"][0]["displayName"], "board2");
    EXPECT_EQ(top["entries"][2]["score"], 50) << "a lower report does not replace the best";
    EXPECT_EQ(top["entries"][2]["rank"], 3);

    const json me = Json(client.Get(board + "/me", Bearer(tokens[0])));
    EXPECT_EQ(me["score"], 50);
    EXPECT_EQ(me["rank"], 3);

    const json profiles = Json(client.Get("/v1/games/players?ids=" + ids[1] + "," + ids[0] + ",unknown", Bearer(tokens[0])));
    ASSERT_EQ(profiles["players"].size(), 2u);
    EXPECT_EQ(profiles["players"][0]["displayName"], "board1");

    EXPECT_EQ(client.Post(board + "/scores", Bearer(tokens[0]), R"({"score":"high"})", "application/json")->status, 400);
    EXPECT_EQ(client.Get("/v1/games/leaderboards/bad%20id/top", Bearer(tokens[0]))->status, 400);
    EXPECT_EQ(client.Get(board + "/top", Bearer("forged"))->status, 401);
}

TEST_F(ApiTest, PushReachesOneDeviceOrAll) {
    const json a = Json(client.Post("/v1/push/devices", "", "application/json"));
    const json b = Json(client.Post("/v1/push/devices", "", "application/json"));
    ASSERT_TRUE(a["token"].is_string());

    // A long poll that is waiting when the message is sent wakes with it.
    auto waiting = std::async(std::launch::async, [&] {
        httplib::Client poller = server->Client();
        return Json(poller.Get("/v1/push/messages?wait=10", Bearer(a["secret"])));
    });
    server->WaitForWaitingPolls(1);
    const json toA = {{"to", a["token"]}, {"type", "send_event"}, {"data", {{"k", "v"}, {"k2", "v2"}}}};
    const json sent = Json(client.Post("/v1/admin/push", Admin(), toA.dump(), "application/json"));
    EXPECT_EQ(sent["sent"], 1);
    const json got = waiting.get();
    ASSERT_EQ(got["messages"].size(), 1u) << got.dump();
    EXPECT_EQ(got["messages"][0]["type"], "send_event");
    EXPECT_EQ(got["messages"][0]["data"]["k2"], "v2");
    EXPECT_EQ(got["messages"][0]["from"], "operator");

    const json toAll = {{"to", "all"}, {"type", "send_error"}, {"error", "boom"}};
    EXPECT_GE(Json(client.Post("/v1/admin/push", Admin(), toAll.dump(), "application/json"))["sent"], 2);
    const json forA = Json(client.Get("/v1/push/messages?wait=0&after=" + std::to_string(got["next"].get<std::int64_t>()),
                                      Bearer(a["secret"])));
    ASSERT_EQ(forA["messages"].size(), 1u);
    EXPECT_EQ(forA["messages"][0]["error"], "boom");
    const json forB = Json(client.Get("/v1/push/messages?wait=0", Bearer(b["secret"])));
    ASSERT_EQ(forB["messages"].size(), 1u) << "b sees the broadcast but not a's own message";
    EXPECT_EQ(forB["messages"][0]["type"], "send_error");

    const json badType = {{"to", "all"}, {"type", "shout"}};
    EXPECT_EQ(client.Post("/v1/admin/push", Admin(), badType.dump(), "application/json")->status, 400);
    const json nobody = {{"to", "no-such-device"}, {"type", "send_event"}, {"data", {{"title", "x"}}}};
    EXPECT_EQ(client.Post("/v1/admin/push", Admin(), nobody.dump(), "application/json")->status, 404);
    EXPECT_EQ(client.Get("/v1/push/messages?wait=0", Bearer(a["token"]))->status, 401) << "the token is not the secret";
}

TEST_F(ApiTest, AnalyticsBatchesAreCountedByName) {
    const Session me = GuestSignIn(client);
    const json batch = {{"events",
                         {{{"event", "ItemSpent"},
                           {"currencyType", "soft"},
                           {"transactionContext", "CoinSpend"},
                           {"amount", 500},
                           {"itemId", "Coins"}},
                          {{"event", "LevelStart"}, {"name", "Run"}},
                          {{"event", "LevelComplete"}, {"name", "Run"}, {"values", {{"MaxScore", 12}, {"MaxZone", 2}}}},
                          {{"event", "AdComplete"}, {"rewarded", true}, {"adNetwork", "RewardedVideo"}},
                          {{"event", "Custom"},
                           {"name", "UnlockCharacter"},
                           {"values", {{"UnlockedCharacterCount", 4}, {"CharacterName", "Bob"}}}},
                          {{"event", "Custom"}, {"name", "UnlockCharacter"}, {"values", {{"CharacterName", "Al"}}}}}}};
    auto res = client.Post("/v1/analytics/events", Bearer(me.token), batch.dump(), "application/json");
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body)["accepted"], 6);

    const json counts = Json(client.Get("/v1/admin/analytics/counts", Admin()))["counts"];
    EXPECT_EQ(counts["UnlockCharacter"], 2);
    EXPECT_EQ(counts["ItemSpent"], 1);
    EXPECT_EQ(counts["LevelComplete"], 1);

    const json bad = {{"events", {{{"event", "LevelStart"}, {"name", "Run"}}, {{"event", "LevelStart"}}}}};
    auto refused = client.Post("/v1/analytics/events", Bearer(me.token), bad.dump(), "application/json");
    ASSERT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("events[1].name"), std::string::npos) << refused->body;
    EXPECT_EQ(Json(client.Get("/v1/admin/analytics/counts", Admin()))["counts"]["LevelStart"], 1) << "all or nothing";
    EXPECT_EQ(client.Post("/v1/analytics/events", batch.dump(), "application/json")->status, 401);
    EXPECT_EQ(client.Get("/v1/admin/analytics/counts", Bearer(me.token))->status, 401);
}

TEST_F(ApiTest, AnalyticsEventsWithAnIdAreStoredOnce) {
    const Session me = GuestSignIn(client);
    const Session other = GuestSignIn(client);
    const auto counted = [&] { return Json(client.Get("/v1/admin/analytics/counts", Admin()))["counts"].value("Resent", 0); };
    const json batch = {{"events",
                         {{{"event", "Custom"}, {"name", "Resent"}, {"id", "e-1"}},
                          {{"event", "Custom"}, {"name", "Resent"}, {"id", "e-2"}},
                          {{"event", "Custom"}, {"name", "Resent"}}}}};
    auto first = client.Post("/v1/analytics/events", Bearer(me.token), batch.dump(), "application/json");
    ASSERT_EQ(first->status, 200) << first->body;
    EXPECT_EQ(json::parse(first->body)["duplicates"], 0);
    const int before = counted();

    auto again = client.Post("/v1/analytics/events", Bearer(me.token), batch.dump(), "application/json");
    ASSERT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(json::parse(again->body), json({{"accepted", 3}, {"duplicates", 2}}));
    EXPECT_EQ(counted(), before + 1) << "only the event without an id is stored again";

    auto theirs = client.Post("/v1/analytics/events", Bearer(other.token), batch.dump(), "application/json");
    EXPECT_EQ(json::parse(theirs->body)["duplicates"], 0) << "ids are per user";

    const json badId = {{"events", {{{"event", "LevelStart"}, {"name", "Run"}, {"id", ""}}}}};
    auto refused = client.Post("/v1/analytics/events", Bearer(me.token), badId.dump(), "application/json");
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("events[0].id"), std::string::npos) << refused->body;
}

TEST_F(ApiTest, WeeklyPeriodIsWrittenAtStartAndMovedByTheOperator) {
    const Session me = GuestSignIn(client);
    const std::int64_t start = Json(client.Get("/v1/tree/ServerTime", Bearer(me.token))).get<std::int64_t>();
    constexpr std::int64_t kDay = 86400000;
    const std::int64_t now = common::UnixMillisNow();
    EXPECT_LE(start, now);
    EXPECT_GT(start, now - 7 * kDay);
    EXPECT_EQ(start % kDay, 0) << "midnight UTC";
    EXPECT_EQ((start / kDay + 3) % 7, 0) << "a Monday";

    auto moved = client.Put("/v1/admin/period", Admin(), R"({"startMs":1234})", "application/json");
    ASSERT_EQ(moved->status, 200) << moved->body;
    EXPECT_EQ(Json(client.Get("/v1/tree/ServerTime", Bearer(me.token))), 1234);
    EXPECT_EQ(client.Put("/v1/admin/period", Admin(), R"({"startMs":-1})", "application/json")->status, 400);
    ASSERT_EQ(client.Put("/v1/admin/period", Admin(), json{{"startMs", start}}.dump(), "application/json")->status, 200);
}

// The operator's status counts the processes on the store: on SQLite only ever this one, also
// right after a predecessor on the same file died without removing itself.
TEST(ServerLifecycle, StatusCountsTheProcessesOnTheStore) {
    ServerProcess server;
    server.Start();
    const auto processes = [&] { return Json(server.Client().Get("/v1/admin/status", Admin()))["processes"]; };
    EXPECT_EQ(processes(), 1);
    if (OnPostgres()) return;  // several processes share a PostgreSQL store: SharedStore.*
    server.Kill();
    server.Start();
    EXPECT_EQ(processes(), 1);
}

TEST(ServerLifecycle, RestartKeepsEveryAcknowledgedWrite) {
    ServerProcess server;
    server.Start();
    std::vector<Session> players;
    {
        httplib::Client client = server.Client();
        for (int i = 0; i < 8; ++i) players.push_back(GuestSignIn(client));
    }
    // Concurrent writers, so that writes share commits; each one counts once acknowledged.
    std::atomic<int> acknowledged = 0;
    std::vector<std::thread> writers;
    for (std::size_t p = 0; p < players.size(); ++p) {
        writers.emplace_back([&, p] {
            httplib::Client client = server.Client();
            for (int round = 1; round <= 10; ++round) {
                const Session& s = players[p];
                auto res = client.Put("/v1/tree/Scores/Run/" + s.userId, Bearer(s.token),
                                      ScoreEntry(s.userId, round * 100 + static_cast<int>(p)).dump(), "application/json");
                if (res && res->status == 200) ++acknowledged;
            }
        });
    }
    for (std::thread& t : writers) t.join();
    ASSERT_EQ(acknowledged, 80);
    // No goodbye: an acknowledged write must already be on disk.
    server.Kill();

    server.Start();
    httplib::Client client = server.Client();
    const json top = Json(client.Get("/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=8", Bearer(players[0].token)));
    ASSERT_EQ(top["children"].size(), 8u) << "the sessions survive too";
    std::set<int> scores;
    for (const json& child : top["children"]) scores.insert(child["value"]["ScoreCount"].get<int>());
    for (int p = 0; p < 8; ++p) EXPECT_TRUE(scores.count(1000 + p)) << p;
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerLifecycle, StopFinishesTheRequestInFlight) {
    ServerProcess server;
    server.Start();
    httplib::Client client = server.Client();
    const json device = Json(client.Post("/v1/push/devices", "", "application/json"));
    auto polling = std::async(std::launch::async, [&] {
        httplib::Client poller = server.Client();
        return poller.Get("/v1/push/messages?wait=20", Bearer(device["secret"]));
    });
    server.WaitForWaitingPolls(1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(), 0);
    const auto res = polling.get();
    ASSERT_TRUE(res) << "the poll was cut off instead of answered";
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(ServerLifecycle, WaitingPollsDoNotHoldUpWrites) {
    ServerProcess server({"--threads", "2"});
    server.Start();
    httplib::Client client = server.Client();
    const json device = Json(client.Post("/v1/push/devices", "", "application/json"));
    std::vector<std::future<httplib::Result>> polls;
    for (int i = 0; i < 4; ++i) {
        polls.push_back(std::async(std::launch::async, [&] {
            httplib::Client poller = server.Client();
            return poller.Get("/v1/push/messages?wait=3", Bearer(device["secret"]));
        }));
    }
    server.WaitForWaitingPolls(4);
    const auto started = std::chrono::steady_clock::now();
    const Session s = GuestSignIn(client);
    ASSERT_EQ(client.Put("/v1/tree/Users/" + s.userId, Bearer(s.token), CoinRecord(s.userId, 1).dump(), "application/json")
                  ->status,
              200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the writes waited for the polls";
    for (auto& poll : polls) EXPECT_EQ(poll.get()->status, 200);
}

TEST(ServerLifecycle, ExpiredTokenIsRefusedAndRefreshWorks) {
    ServerProcess server({"--token-ttl", "1"});
    server.Start();
    httplib::Client client = server.Client();
    const Session s = GuestSignIn(client);
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(s.token))->status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto expired = client.Get("/v1/auth/user", Bearer(s.token));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
    EXPECT_EQ(json::parse(expired->body)["error"]["code"], "token_expired");
    const json next = Json(client.Post("/v1/auth/refresh", json{{"refreshToken", s.refresh}}.dump(), "application/json"));
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(next["idToken"]))->status, 200);
}

// Token buckets per address and per account: 429 with Retry-After once one is used up, and
// requests again once it has refilled. Loopback is limited unless the operator exempts it.
TEST(ServerLifecycle, RateLimitsAnswer429AndRecover) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        const char* gamesName;  // nullptr: guest sign-ins
        int burst;
    };
    const Case cases[] = {
        {"per address", {"--rate-signin", "3/1"}, nullptr, 3},
        {"per account", {"--rate-signin", "1000/1", "--rate-signin-account", "2/1"}, "Ann", 2},
    };
    for (const Case& c : cases) {
        ServerProcess server(c.flags);
        server.Start();
        httplib::Client client = server.Client();
        const auto signIn = [&](const std::string& name) {
            return name.empty() ? client.Post("/v1/auth/guest", "", "application/json")
                                : client.Post("/v1/games/signin",
                                              json{{"name", name}, {"secret", "rate-secret-0123456789-" + name}}.dump(),
                                              "application/json");
        };
        const std::string name = c.gamesName != nullptr ? c.gamesName : "";
        int limited = 0;
        for (int i = 0; i < c.burst + 6; ++i) {
            const auto res = signIn(name);
            ASSERT_TRUE(res) << c.what;
            if (i < c.burst) {
                EXPECT_EQ(res->status, 200) << c.what << " " << i << ": " << res->body;
            }
            if (res->status != 429) continue;
            ++limited;
            EXPECT_EQ(json::parse(res->body)["error"]["code"], "rate_limited");
            EXPECT_EQ(res->get_header_value("Retry-After"), "1") << c.what;
        }
        EXPECT_GT(limited, 0) << c.what;
        if (c.gamesName != nullptr) {
            EXPECT_EQ(signIn("Bob")->status, 200) << "another account has a bucket of its own";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(signIn(name)->status, 200) << c.what << ": refilled";
    }

    ServerProcess exempt({"--rate-signin", "1/60", "--rate-exempt-loopback"});
    exempt.Start();
    httplib::Client local = exempt.Client();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(local.Post("/v1/auth/guest", "", "application/json")->status, 200);
}

// A refresh token presented a second time was copied: the whole family of sessions from that
// sign-in is revoked, including the access token already in use, and the event is logged.
TEST(ServerLifecycle, AReplayedRefreshTokenRevokesItsFamily) {
    ServerProcess server;
    server.Start();
    httplib::Client client = server.Client();
    const Session first = GuestSignIn(client);
    const json next = Json(client.Post("/v1/auth/refresh", json{{"refreshToken", first.refresh}}.dump(), "application/json"));
    const std::string access = next["idToken"];
    ASSERT_EQ(client.Get("/v1/auth/user", Bearer(access))->status, 200);  // looked up, so held in memory
    const Session other = GuestSignIn(client);

    const auto replay = client.Post("/v1/auth/refresh", json{{"refreshToken", first.refresh}}.dump(), "application/json");
    ASSERT_EQ(replay->status, 401) << replay->body;
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(access))->status, 401) << "the family's access token is revoked";
    EXPECT_EQ(client.Post("/v1/auth/refresh", json{{"refreshToken", next["refreshToken"]}}.dump(), "application/json")->status,
              401)
        << "and its refresh token";
    EXPECT_EQ(client.Get("/v1/auth/user", Bearer(other.token))->status, 200) << "another sign-in is untouched";
    EXPECT_EQ(client.Post("/v1/auth/refresh", json{{"refreshToken", other.refresh}}.dump(), "application/json")->status, 200);
    EXPECT_NE(server.Log().find("event=refresh_token_replayed user=" + first.userId), std::string::npos) << server.Log();
    EXPECT_EQ(server.Log().find(first.refresh), std::string::npos) << "no secret in the log";
}

TEST(ServerLifecycle, BadOptionsExitWithAMessage) {
    const std::vector<std::string> cases[] = {{"--listen", "nowhere"},
                                              {"--db", "postgresql://nobody@127.0.0.1:1/x"},
                                              {"--db", "postgresql:x"},
                                              {"--db", "postgresql://u:hunter2secret@127.0.0.1/db"},
                                              {"--db", "postgresql://u@127.0.0.1/db?password=hunter2secret"},
                                              {"--bogus"},
                                              {"--rate-signin", "30"},
                                              {"--db-connections", "2"},
                                              {"--token-ttl", "0"}};
    for (const auto& args : cases) {
        ServerProcess server(args);
        EXPECT_THROW(server.Start(), std::runtime_error) << args.back();
        EXPECT_EQ(server.Log().find("hunter2secret"), std::string::npos) << "a password is never echoed";
    }
}

TEST(ServerLifecycle, RefusesASchemaNewerThanItKnows) {
    ServerProcess server;
    server.Start();
    ASSERT_EQ(server.Stop(), 0);
    server.Start();  // the schema steps are applied once: a second start finds them done
    ASSERT_EQ(server.Stop(), 0);
    server.Db().Exec("INSERT INTO schema_version (version, applied_ms) VALUES (999, 0)");
    EXPECT_THROW(server.Start(), std::runtime_error);
    EXPECT_NE(server.Log().find("schema is version 999, newer than this server"), std::string::npos) << server.Log();
}

}  // namespace
}  // namespace pt::server::testing
