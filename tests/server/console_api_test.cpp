// The operator's endpoints behind the console: audit log, players, boards, coin corrections,
// analytics per day and the field of a refused table.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "common/remote_config.h"
#include "common/time.h"
#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

// Milliseconds in one day: 24 * 60 * 60 * 1000. Times here are Unix milliseconds, so a whole
// multiple of this is midnight UTC.
constexpr std::int64_t kDay = 86400000;

// One server with a client, and the few calls every test makes.
class ConsoleApi : public ::testing::Test {
protected:
    // Both values come from one sign-in answer: the token goes into the Bearer header, the id into
    // paths and record bodies.
    struct Player {
        std::string token;
        std::string id;
    };
    // Signs in a new guest and, when a name is given, sets it with a second request under the
    // guest's own token. Expectations inside are EXPECT and not ASSERT, because ASSERT returns
    // without a value and does not compile in a function that returns one.
    Player Guest(const std::string& name = {}) {
        const json s = Json(client.Post("/v1/auth/guest", "", "application/json"));
        Player p{s["idToken"], s["user"]["userId"]};
        if (!name.empty()) {
            EXPECT_EQ(
                client.Patch("/v1/auth/user", Bearer(p.token), json{{"displayName", name}}.dump(), "application/json")->status,
                200);
        }
        return p;
    }
    // Acts as the operator unless another bearer is given. Passing a player's token makes the same
    // call serve for players' own writes and for checking that a player is refused on admin paths.
    httplib::Result Put(const std::string& path, const json& body, const std::string& bearer = kAdminKey) {
        return client.Put(path, Bearer(bearer), body.dump(), "application/json");
    }
    httplib::Result Post(const std::string& path, const json& body) {
        return client.Post(path, Bearer(kAdminKey), body.dump(), "application/json");
    }
    // For reads that must succeed: any status but 200 fails the test, though the body is still
    // parsed and returned. A test that expects a refusal calls client.Get directly.
    json Get(const std::string& path) {
        const auto res = client.Get(path, Bearer(kAdminKey));
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return Json(res);
    }
    // Writes the score as the player, not as the operator. TimeStamp is sent as a $serverTime
    // marker instead of a number from the test's clock. The ASSERT ends only this helper on
    // failure; the calling test goes on.
    void Score(const Player& p, const std::string& game, int score) {
        ASSERT_EQ(Put("/v1/tree/Scores/" + game + "/" + p.id,
                      {{"Id", p.id},
                       {"ScoreCount", score},
                       {"Name", "n" + std::to_string(score)},
                       {"TimeStamp", {{"$serverTime", true}}}},
                      p.token)
                      ->status,
                  200);
    }

    // Members are initialised in the order declared, so this order matters: the server object,
    // then its start, then a client for the running server. gtest builds a new fixture for each
    // test, so tests do not share these objects.
    ServerProcess server;
    // The comma expression runs Start() during member initialisation and then yields true; the
    // flag exists only to place that call before the client is made.
    bool started = (server.Start(), true);
    httplib::Client client = server.Client();
};

// Every change lands in the log once, newest first, paged; refusals and reads do not; the key
// itself is never written.
TEST_F(ConsoleApi, AuditLogRecordsEachChangeNewestFirst) {
    const Player p = Guest();
    const json kUnlock = {{"BronzeEggTimeInSeconds", 60}, {"SilverEggTimeInSeconds", 120}, {"GoldEggTimeInSeconds", 180}};
    ASSERT_EQ(Put("/v1/admin/config/EggUnlockConfig", kUnlock)->status, 200);
    // Refused, so it must leave no entry. One would make the second page below hold a different
    // set of entries.
    ASSERT_EQ(Put("/v1/admin/config/EggUnlockConfig", {{"BronzeEggTimeInSeconds", -1}})->status, 400);
    ASSERT_EQ(Post("/v1/admin/push", {{"to", "all"}, {"type", "send_event"}, {"data", {{"offer", "secret-offer-code"}}}})->status,
              200);
    // A send_error push is accepted without data, unlike the send_event pushes in
    // OperatorSlipsAreRefused. Its log entry must still carry dataKeys, as an empty array.
    ASSERT_EQ(Post("/v1/admin/push", {{"to", "all"}, {"type", "send_error"}})->status, 200) << "no data at all";
    ASSERT_EQ(Put("/v1/admin/period", {{"startMs", 1234}})->status, 200);
    ASSERT_EQ(Post("/v1/admin/guests/prune", {{"olderThanDays", 30}})->status, 200);
    ASSERT_EQ(Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", 77}})->status, 200);
    Get("/v1/admin/config");

    // Six changes were accepted above, so the log is two pages of three. This page holds coins,
    // prune and period; the next holds the send_error push, the send_event push and the config
    // upload.
    const json first = Get("/v1/admin/audit?limit=3");
    ASSERT_EQ(first["entries"].size(), 3u) << first.dump();
    EXPECT_EQ(first["entries"][0]["action"], "PUT /v1/admin/players/coins");
    // from is null because this guest never wrote a coin record; the correction created it.
    EXPECT_EQ(first["entries"][0]["details"], (json{{"userId", p.id}, {"from", nullptr}, {"to", 77}}));
    EXPECT_EQ(first["entries"][1]["action"], "POST /v1/admin/guests/prune");
    EXPECT_EQ(first["entries"][2]["details"], (json{{"startMs", 1234}, {"archived", 0}}));
    // The next value of one page is passed back as before to get the older entries.
    const json rest = Get("/v1/admin/audit?limit=3&before=" + std::to_string(first["next"].get<std::int64_t>()));
    ASSERT_EQ(rest["entries"].size(), 3u) << rest.dump();
    // The second page is exactly full, yet next must be null: a full page alone does not mean that
    // more follows.
    EXPECT_TRUE(rest["next"].is_null());
    EXPECT_EQ(rest["entries"][0]["details"]["dataKeys"], json::array());
    const json& push = rest["entries"][1];
    EXPECT_EQ(push["action"], "POST /v1/admin/push");
    // Only the names of the data members are logged, not their values.
    EXPECT_EQ(push["details"]["dataKeys"], json::array({"offer"}));
    // Put sends the compact dump of the table, so the logged byte count must equal the length of
    // that same dump.
    EXPECT_EQ(rest["entries"][2]["details"], (json{{"key", "EggUnlockConfig"}, {"bytes", kUnlock.dump().size()}}));

    // The actor is "key:" plus 12 more characters, and the same for every entry made with this
    // key. It tells who acted without showing the key, which is searched for below.
    const std::string actor = first["entries"][0]["actor"];
    EXPECT_EQ(actor.size(), 16u);
    EXPECT_EQ(actor.rfind("key:", 0), 0u);
    for (const json& e : rest["entries"]) EXPECT_EQ(e["actor"], actor);
    EXPECT_LE(first["entries"][0]["atMs"].get<std::int64_t>(), common::UnixMillisNow());
    // The log is searched as raw text, so the key or the message value would be found in whatever
    // member it appeared.
    const std::string all = Get("/v1/admin/audit").dump();
    EXPECT_EQ(all.find(kAdminKey), std::string::npos);
    EXPECT_EQ(all.find("secret-offer-code"), std::string::npos) << "message data is not copied";
    EXPECT_EQ(client.Get("/v1/admin/audit", Bearer(p.token))->status, 401);
    EXPECT_EQ(client.Get("/v1/admin/audit?limit=0", Bearer(kAdminKey))->status, 400);
}

// The console puts the message by the field: the field comes as its own member.
TEST_F(ConsoleApi, RefusedTableNamesItsField) {
    struct Case {
        std::string key;
        std::function<void(json&)> change;
        json field;  // null: the refusal is about the whole table
    };
    // Each case breaks a valid table in one place, so the refusal can only be about that edit. The
    // first expects a path down to an array element; the last replaces the whole object with an
    // array, which leaves no member to name.
    const Case cases[] = {
        {"FutureTwistConfigNew", [](json& t) { t["Values"][2]["ObstacleSetMax"] = 5; }, "Values[2].ObstacleSetMax"},
        {"RunGameConfig98", [](json& t) { t["Values"] = json::array(); }, "Values"},
        {"DefaultConfig", [](json& t) { t["SoftSlotPrice"] = -5; }, "SoftSlotPrice"},
        {"DefaultConfig", [](json& t) { t = json::array(); }, nullptr},
    };
    for (const Case& c : cases) {
        // Parsed anew for each case, so the two DefaultConfig cases do not see each other's edits.
        json table = json::parse(common::remote_config::InitialText(c.key));
        c.change(table);
        const auto res = Put("/v1/admin/config/" + c.key, table);
        ASSERT_EQ(res->status, 400) << c.key;
        const json error = Json(res)["error"];
        EXPECT_EQ(error["code"], "invalid_config");
        // A missing field is turned into null to compare with the case. contains() has to come
        // first, because indexing a const json object with a missing key is undefined behaviour.
        EXPECT_EQ(error.contains("field") ? error["field"] : json(nullptr), c.field) << error.dump();
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the table's key and a colon.
        EXPECT_EQ(error["message"].get<std::string>().rfind(c.key + ": ", 0), 0u) << error.dump();
    }
}

// Counted by the UTC day each event was received, within the range asked for.
TEST_F(ConsoleApi, AnalyticsCountsPerNameAndDay) {
    // A whole number of days since the epoch, 1728000000000 ms, and so the first millisecond of a
    // UTC day.
    const std::int64_t day = 20000 * kDay;
    std::string rows;
    // Times are put on the edges: day + kDay - 1 is the last millisecond of the first day, day +
    // kDay the first of the second, and day + 3 * kDay falls exactly on the untilMs asked for
    // below.
    for (const auto& [name, at] : std::vector<std::pair<std::string, std::int64_t>>{{"LevelStart", day + 5},
                                                                                    {"LevelStart", day + kDay - 1},
                                                                                    {"AdSkip", day + 10},
                                                                                    {"LevelStart", day + kDay},
                                                                                    {"Coins", day + 2 * kDay + 7},
                                                                                    {"LevelStart", day + 3 * kDay}}) {
        rows += std::string(rows.empty() ? "" : ",") + "('u', '" + name + "', '{}', NULL, " + std::to_string(at) + ")";
    }
    // Inserted directly so the test can choose received_ms. client_ms stays NULL, which shows that
    // the day does not depend on the device's time.
    server.Db().Exec("INSERT INTO analytics_events (user_id, name, body, client_ms, received_ms) VALUES " + rows);

    const json counts =
        Get("/v1/admin/analytics/counts?by=day&sinceMs=" + std::to_string(day) + "&untilMs=" + std::to_string(day + 3 * kDay));
    // The end of the range is exclusive: of four LevelStart events, the one at untilMs is left
    // out, giving 3.
    EXPECT_EQ(counts["counts"], (json{{"LevelStart", 3}, {"AdSkip", 1}, {"Coins", 1}}));
    // Days come in ascending order, and a day lists only names that occurred on it. LevelStart is
    // 2 on the first day and 1 on the second, which adds up to the 3 above.
    EXPECT_EQ(counts["days"], (json::array({{{"dayStartMs", day}, {"counts", {{"LevelStart", 2}, {"AdSkip", 1}}}},
                                            {{"dayStartMs", day + kDay}, {"counts", {{"LevelStart", 1}}}},
                                            {{"dayStartMs", day + 2 * kDay}, {"counts", {{"Coins", 1}}}}})));
    // No range is given here, so the event that sat on untilMs counts too and the total is 4.
    EXPECT_EQ(Get("/v1/admin/analytics/counts")["counts"]["LevelStart"], 4) << "without by=day, as before";
    EXPECT_EQ(client.Get("/v1/admin/analytics/counts?by=week", Bearer(kAdminKey))->status, 400);
}

// A name prefix is matched as it stands: '%' and '_' are characters, not patterns.
TEST_F(ConsoleApi, PlayersFoundByNamePrefixPaged) {
    for (const char* name : {"Ann", "Anna", "An%y", "A_b", "Ab", "Bob"}) Guest(name);
    // Collects the names one query finds. A multiset ignores the order of the answer but keeps
    // duplicates, so a player listed twice would show. The query goes into the URL as given, so a
    // literal '%' must be written %25.
    const auto names = [&](const std::string& query) {
        std::multiset<std::string> found;
        const json res = Get("/v1/admin/players?name=" + query);
        for (const json& p : res["players"]) found.insert(p["displayName"].get<std::string>());
        return found;
    };
    EXPECT_EQ(names("An"), (std::multiset<std::string>{"Ann", "Anna", "An%y"}));
    // The server receives "An%". Taken as an SQL LIKE pattern it would also find Ann and Anna.
    EXPECT_EQ(names("An%25"), (std::multiset<std::string>{"An%y"}));
    // As a pattern, '_' would stand for any character and bring in Ann, Anna, An%y and Ab.
    EXPECT_EQ(names("A_"), (std::multiset<std::string>{"A_b"}));
    EXPECT_EQ(names("Ann"), (std::multiset<std::string>{"Ann", "Anna"}));
    // The quotes are part of the text looked for. If they ended an SQL string, the condition would
    // hold for every player instead of none.
    EXPECT_EQ(names("x' OR '1'='1"), std::multiset<std::string>{});

    std::vector<std::string> walked;
    std::string after;
    // Five names start with A, so pages of 2, 2 and 1 are expected and the third has a null next.
    // The bound of five pages stops the test from looping forever on a cursor that does not
    // advance.
    for (int page = 0; page < 5; ++page) {
        const json res = Get("/v1/admin/players?name=A&limit=2&after=" + after);
        for (const json& p : res["players"]) walked.push_back(p["userId"]);
        if (res["next"].is_null()) break;
        after = res["next"];
    }
    EXPECT_EQ(walked.size(), 5u);
    // Ids must ascend across page borders as well as within a page.
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()).size(), 5u) << "no one twice";
    EXPECT_EQ(client.Get("/v1/admin/players?name=", Bearer(kAdminKey))->status, 400);
}

// Everything the operator needs about one player, including the devices registered while they
// were signed in and their games-service account.
TEST_F(ConsoleApi, PlayerShowsCoinsScoresGamesAndDevices) {
    // The games account comes first because its answer supplies both credentials used next:
    // playerToken for the games endpoints and serverAuthCode to open a player session.
    const json account = Json(client.Post(
        "/v1/games/signin", json{{"name", "Zed"}, {"secret", "device-secret-0123456789"}}.dump(), "application/json"));
    ASSERT_EQ(client
                  .Post("/v1/games/leaderboards/alltime_sum/scores", Bearer(account["playerToken"]), R"({"score":42})",
                        "application/json")
                  ->status,
              200);
    // Exchanges the games account's code for a session. From here on the player acts with idToken,
    // and the link made here is what lets the operator's view show the games account.
    const json session =
        Json(client.Post("/v1/auth/games", json{{"serverAuthCode", account["serverAuthCode"]}}.dump(), "application/json"));
    const Player p{session["idToken"], session["user"]["userId"]};
    ASSERT_EQ(Put("/v1/tree/Users/" + p.id, {{"Id", p.id}, {"Version", 5}, {"CurrencyCount", 12}}, p.token)->status, 200);
    Score(p, "Run", 300);
    // The bearer ties this device to the player. The two calls after it must add nothing to the
    // player's devices, so exactly one is expected below.
    const json linked = Json(client.Post("/v1/push/devices", Bearer(p.token), "", "application/json"));
    Json(client.Post("/v1/push/devices", "", "application/json"));  // signed out: nobody's
    // A bad token is refused, not treated as if no one were signed in.
    EXPECT_EQ(client.Post("/v1/push/devices", Bearer("not-a-token"), "", "application/json")->status, 401);

    const json shown = Get("/v1/admin/players/" + p.id);
    EXPECT_EQ(shown["displayName"], "Zed");
    EXPECT_EQ(shown["providerId"], "games");
    EXPECT_EQ(shown["coins"], (json{{"Id", p.id}, {"Version", 5}, {"CurrencyCount", 12}}));
    EXPECT_EQ(shown["scores"]["Run"]["ScoreCount"], 300);
    // A board the player has no score on is present with null, so a reader can index it without
    // checking for the key.
    EXPECT_TRUE(shown["scores"]["StackJump"].is_null());
    EXPECT_EQ(shown["games"]["playerId"], account["playerId"]);
    ASSERT_EQ(shown["games"]["scores"].size(), 1u);
    EXPECT_EQ(shown["games"]["scores"][0]["score"], 42);
    ASSERT_EQ(shown["devices"].size(), 1u);
    EXPECT_EQ(shown["devices"][0]["token"], linked["token"]);
    // The device's secret is what it polls messages with, so it must not appear anywhere in the
    // answer, while its token may.
    EXPECT_EQ(shown.dump().find(linked["secret"].get<std::string>()), std::string::npos);
    EXPECT_EQ(client.Get("/v1/admin/players/nobody", Bearer(kAdminKey))->status, 404);
}

// The weekly board, what a period move archives, and the all-time board, best first.
TEST_F(ConsoleApi, BoardsWeeklyArchivedAndAllTime) {
    const Player a = Guest();
    const Player b = Guest();
    // The lower score is written first, so a board in order of arrival would fail the checks
    // below.
    Score(a, "StackJump", 10);
    Score(b, "StackJump", 30);
    const json weekly = Get("/v1/admin/boards/StackJump");
    ASSERT_EQ(weekly["entries"].size(), 2u);
    EXPECT_EQ(weekly["entries"][0]["userId"], b.id);
    EXPECT_EQ(weekly["entries"][0]["rank"], 1);
    EXPECT_EQ(weekly["entries"][1]["score"], 10);
    // The ServerTime node answers with the start of the running period, not the current time.
    // Other tests here read it to see whether the period moved.
    EXPECT_EQ(weekly["periodStartMs"], Json(client.Get("/v1/tree/ServerTime", Bearer(a.token))));

    const std::int64_t start = weekly["periodStartMs"];
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the new start after both scores
    const auto moved = Put("/v1/admin/period", {{"startMs", common::UnixMillisNow()}});
    ASSERT_EQ(moved->status, 200);
    // Both scores are older than the new start, so both leave the weekly board and are counted as
    // archived.
    EXPECT_EQ(Json(moved)["archived"], 2);
    EXPECT_TRUE(Get("/v1/admin/boards/StackJump")["entries"].empty());
    const json periods = Get("/v1/admin/boards/StackJump/archive");
    // The archive is keyed by the start of the period that ended, not by the new start just set.
    EXPECT_EQ(periods["periods"], (json::array({{{"startMs", start}, {"entries", 2}}})));
    EXPECT_TRUE(Get("/v1/admin/boards/Run/archive")["periods"].empty());
    // With limit=1 only the best entry of the archived period is returned, so this also checks its
    // order.
    const json archived = Get("/v1/admin/boards/StackJump/archive/" + std::to_string(start) + "?limit=1");
    ASSERT_EQ(archived["entries"].size(), 1u);
    EXPECT_EQ(archived["entries"][0]["userId"], b.id);

    const json gamer = Json(client.Post("/v1/games/signin", json{{"name", "Top"}, {"secret", "device-secret-abcdefghij"}}.dump(),
                                        "application/json"));
    ASSERT_EQ(
        client
            .Post("/v1/games/leaderboards/alltime_sum/scores", Bearer(gamer["playerToken"]), R"({"score":9})", "application/json")
            ->status,
        200);
    const json allTime = Get("/v1/admin/boards/alltime");
    // The two StackJump scores do not appear here: the all-time board is fed by the games-service
    // leaderboard.
    ASSERT_EQ(allTime["entries"].size(), 1u);
    EXPECT_EQ(allTime["entries"][0]["displayName"], "Top");
    EXPECT_TRUE(Get("/v1/admin/boards/alltime/other_board")["entries"].empty());

    // An unknown board is 404, an archive start that is not a number is 400, and a player's token
    // on an operator path is 401.
    EXPECT_EQ(client.Get("/v1/admin/boards/Chess", Bearer(kAdminKey))->status, 404);
    EXPECT_EQ(client.Get("/v1/admin/boards/Run/archive/last", Bearer(kAdminKey))->status, 400);
    EXPECT_EQ(client.Get("/v1/admin/boards/Run", Bearer(a.token))->status, 401);
}

// A correction goes through the player's own write checks and wins over the record it replaces.
TEST_F(ConsoleApi, CoinCorrectionIsCheckedAndNewerThanTheRecord) {
    const Player p = Guest();
    // The stored version is ten days, 864000000 ms, ahead of now. A correction versioned with the
    // current time alone would be older than the record it replaces.
    const std::int64_t later = common::UnixMillisNow() + 10 * kDay;  // a device clock ahead
    ASSERT_EQ(Put("/v1/tree/Users/" + p.id, {{"Id", p.id}, {"Version", later}, {"CurrencyCount", 3}}, p.token)->status, 200);

    const auto corrected = Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", 900}});
    ASSERT_EQ(corrected->status, 200) << corrected->body;
    const json record = Json(client.Get("/v1/tree/Users/" + p.id, Bearer(p.token)));
    EXPECT_EQ(record["CurrencyCount"], 900);
    EXPECT_EQ(record["Id"], p.id);
    EXPECT_GT(record["Version"].get<std::int64_t>(), later);
    // The answer returns the record exactly as the player will read it, including the new version.
    EXPECT_EQ(Json(corrected)["coins"], record);

    // A value that is not a number, a number that is too large (2^40 is 1099511627776) and a body
    // without the member. The LL is needed because shifting a 32-bit int by 40 is undefined.
    for (const json& bad : {json{{"CurrencyCount", "lots"}}, json{{"CurrencyCount", 1LL << 40}}, json{{"Coins", 1}}}) {
        const auto res = Put("/v1/admin/players/" + p.id + "/coins", bad);
        EXPECT_EQ(res->status, 400) << bad.dump();
        EXPECT_NE(res->body.find("CurrencyCount"), std::string::npos) << res->body;
    }
    EXPECT_EQ(Json(client.Get("/v1/tree/Users/" + p.id, Bearer(p.token)))["CurrencyCount"], 900) << "refusals wrote nothing";
    EXPECT_EQ(Put("/v1/admin/players/nobody/coins", {{"CurrencyCount", 1}})->status, 404);
    EXPECT_EQ(Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", 1}}, p.token)->status, 401);
    const json audit = Get("/v1/admin/audit");
    // The three bad bodies, the unknown player and the player's token left no entry, and neither
    // did the player's own write of 3 coins.
    ASSERT_EQ(audit["entries"].size(), 1u) << "only the correction that went through";
    EXPECT_EQ(audit["entries"][0]["details"], (json{{"userId", p.id}, {"from", 3}, {"to", 900}}));
}

// What an operator could do by a slip is refused with the field named, and nothing of it lands:
// a debt, a blank notice to every device, a period starting in the future.
TEST_F(ConsoleApi, OperatorSlipsAreRefused) {
    const Player p = Guest();
    ASSERT_EQ(Put("/v1/tree/Users/" + p.id, {{"Id", p.id}, {"Version", 1}, {"CurrencyCount", 3}}, p.token)->status, 200);
    // Registered before any push, so a message to all that got through would be waiting for this
    // device.
    const json device = Json(client.Post("/v1/push/devices", "", "application/json"));
    const std::int64_t start = Json(client.Get("/v1/tree/ServerTime", Bearer(p.token)));
    struct Case {
        std::string what;
        std::function<httplib::Result()> run;
        std::string field;
    };
    // Builds a deferred push for the table of cases. data is copied into the inner lambda because
    // the argument is a temporary that is gone when the case runs. Null leaves the data member out
    // altogether.
    const auto push = [&](const json& data) {
        return [&, data] {
            json message = {{"to", "all"}, {"type", "send_event"}};
            if (!data.is_null()) message["data"] = data;
            return Post("/v1/admin/push", message);
        };
    };
    const Case cases[] = {
        {"coins below 0",
         [&] {
             return Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", -5}});
         },
         "CurrencyCount"},
        {"push with no data", push(nullptr), "data"},
        {"push with empty title and message", push({{"title", ""}, {"body", ""}}), "data"},
        {"push of blanks", push({{"title", "  "}, {"body", "\n"}}), "data"},
        {"period a month ahead",
         [&] {
             return Put("/v1/admin/period", {{"startMs", common::UnixMillisNow() + 30 * kDay}});
         },
         "startMs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto res = c.run();
        EXPECT_EQ(res->status, 400) << res->body;
        // Reads the field through a pointer with an empty default, so an answer without one fails
        // the comparison instead of throwing.
        EXPECT_EQ(Json(res).value(json::json_pointer("/error/field"), std::string()), c.field) << res->body;
    }
    // From here on the state is compared with what was set up before the cases: 3 coins, no
    // message waiting, the same period start and an empty log.
    EXPECT_EQ(Json(client.Get("/v1/tree/Users/" + p.id, Bearer(p.token)))["CurrencyCount"], 3);
    EXPECT_TRUE(Json(client.Get("/v1/push/messages?wait=0", Bearer(device["secret"])))["messages"].empty());
    EXPECT_EQ(Json(client.Get("/v1/tree/ServerTime", Bearer(p.token))), start);
    EXPECT_TRUE(Get("/v1/admin/audit")["entries"].empty());
    // Zero is the lowest balance accepted. This runs last because it succeeds and so changes the
    // coins and the log checked above.
    EXPECT_EQ(Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", 0}})->status, 200) << "zero is a balance";
}

// ?check=1 answers as the upload would and stores nothing: the console's preview.
TEST_F(ConsoleApi, TableCheckStoresNothing) {
    // Taken before any check and compared at the end, so a table stored by either check would show
    // as a difference.
    const json initially = Get("/v1/admin/config");
    json table = json::parse(common::remote_config::InitialText("DefaultConfig"));
    table["SoftSlotPrice"] = -5;
    const auto refused = Put("/v1/admin/config/DefaultConfig?check=1", table);
    ASSERT_EQ(refused->status, 400);
    EXPECT_EQ(Json(refused)["error"]["field"], "SoftSlotPrice");
    // The same table with the one fault corrected. This is the more telling case for storing
    // nothing, since a real upload of it would be accepted.
    table["SoftSlotPrice"] = 12345;
    const auto passed = Put("/v1/admin/config/DefaultConfig?check=1", table);
    ASSERT_EQ(passed->status, 200) << passed->body;
    EXPECT_EQ(Json(passed)["valid"], true);
    EXPECT_EQ(Put("/v1/admin/config/NoSuchTable?check=1", table)->status, 404);
    EXPECT_EQ(Get("/v1/admin/config"), initially);
    EXPECT_TRUE(Get("/v1/admin/audit")["entries"].empty());
}

// An action and its audit entry are one transaction: while the log takes no entries (its table
// gone), each action is refused and none of it lands.
TEST_F(ConsoleApi, NoActionLandsWithoutItsAuditEntry) {
    const Player p = Guest();
    const Player idle = Guest();  // no record and no score: a prune would remove it
    Score(p, "Run", 5);
    const json device = Json(client.Post("/v1/push/devices", "", "application/json"));
    const std::int64_t start = Json(client.Get("/v1/tree/ServerTime", Bearer(p.token)));
    const auto weeklyEntries = [&] { return Get("/v1/admin/boards/Run")["entries"].size(); };
    // Done after the setup, so later inserts into the log fail. The reads used by the checks do
    // not depend on this table.
    server.Db().Exec("DROP TABLE audit_log");

    struct Case {
        std::string action;
        std::function<httplib::Result()> run;
        std::function<void()> unchanged;
    };
    // The cases share one server and run in order, so each relies on the earlier ones having left
    // nothing behind. Every action would be accepted if the log worked, and each check looks at
    // the one thing it would have changed.
    const Case cases[] = {
        {"config upload",
         [&] {
             return Put("/v1/admin/config/EggUnlockConfig",
                        {{"BronzeEggTimeInSeconds", 61}, {"SilverEggTimeInSeconds", 120}, {"GoldEggTimeInSeconds", 180}});
         },
         [&] {
             // Each table arrives as JSON text inside the JSON answer, hence the second parse.
             const json values = Json(client.Get("/v1/config", Bearer(p.token)))["values"];
             EXPECT_NE(json::parse(values["EggUnlockConfig"].get<std::string>())["BronzeEggTimeInSeconds"], 61);
         }},
        {"push",
         [&] {
             return Post("/v1/admin/push", {{"to", "all"}, {"type", "send_event"}, {"data", {{"title", "Hi"}}}});
         },
         [&] {
             const json polled = Json(client.Get("/v1/push/messages?wait=0", Bearer(device["secret"])));
             EXPECT_TRUE(polled["messages"].empty()) << polled.dump();
         }},
        {"period move",
         [&] {
             // A start of now lies after the player's score. Had the move landed, the score would
             // be archived and the weekly board would no longer hold its one entry.
             return Put("/v1/admin/period", {{"startMs", common::UnixMillisNow()}});
         },
         [&] {
             EXPECT_EQ(Json(client.Get("/v1/tree/ServerTime", Bearer(p.token))), start);
             EXPECT_EQ(weeklyEntries(), 1u);
         }},
        {"guests prune",
         [&] {
             // Zero days makes even a guest created moments ago old enough to prune.
             return Post("/v1/admin/guests/prune", {{"olderThanDays", 0}});
         },
         [&] { EXPECT_EQ(client.Get("/v1/admin/players/" + idle.id, Bearer(kAdminKey))->status, 200); }},
        {"coin correction",
         [&] {
             return Put("/v1/admin/players/" + p.id + "/coins", {{"CurrencyCount", 900}});
         },
         [&] { EXPECT_TRUE(Get("/v1/admin/players/" + p.id)["coins"].is_null()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const auto res = c.run();
        // The result is empty when no answer arrived at all, so it is tested before anything reads
        // its status.
        ASSERT_TRUE(res);
        // A failure on the server's side is expected, not a 4xx: the requests themselves are
        // valid.
        EXPECT_GE(res->status, 500) << res->body;
        c.unchanged();
    }
}

}  // namespace
}  // namespace pt::server::testing
