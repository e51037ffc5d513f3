// Two server processes on one PostgreSQL database (run only on the PostgreSQL test cluster).

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "server_process.h"

namespace pt::server::testing {
namespace {

using nlohmann::json;

// Runs two server processes against one database and checks that what is done through one shows in
// the other: a push wakes a poll, writes and configuration reach replies already held, and a
// periodic job moves when its process dies. The fixture starts both servers before each test, and
// the tests talk to them over HTTP with the admin key or a device's secret. Effects that cross
// processes take time, so the tests poll for them with Eventually or wait on a future with a
// limit, after first making sure that the starting state is in place.
httplib::Headers Admin() { return Bearer(kAdminKey); }

json Status(const ServerProcess& server) {
    return Json(server.Client().Get("/v1/admin/status", Admin()));
}

// Waits up to 10 s for `done`; true if it came.
template <typename Fn>
bool Eventually(Fn done) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The caller has to check this result, as running out of time does not fail the test by
    // itself.
    return false;
}

// Within 10 s, ends the other session of this database that `waiting` (a condition on
// pg_stat_activity) finds, after running `first` in the same transaction; raises `otherwise` when
// none comes.
void EndSessionWaiting(TestDatabase& db, const std::string& first, const std::string& waiting, const std::string& otherwise) {
    std::string sql = R"SQL(
DO $$ BEGIN
  FIRST
  FOR i IN 1..200 LOOP
    IF EXISTS (SELECT 1 FROM pg_stat_activity WHERE WAITING AND datname = current_database()
               AND pid <> pg_backend_pid()) THEN
      PERFORM pg_terminate_backend(pid) FROM pg_stat_activity WHERE WAITING
        AND datname = current_database() AND pid <> pg_backend_pid();
      RETURN;
    END IF;
    PERFORM pg_sleep(0.05);
    PERFORM pg_stat_clear_snapshot();  -- else the loop sees the first look again
  END LOOP;
  RAISE EXCEPTION 'OTHERWISE';
END $$;
)SQL";
    const std::pair<std::string_view, std::string> marks[] = {
        {"FIRST", first}, {"WAITING", waiting}, {"WAITING", waiting}, {"OTHERWISE", otherwise}};
    for (const auto& [mark, text] : marks) sql.replace(sql.find(mark), mark.size(), text);
    db.Exec(sql);
}

class SharedStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, which matters because db and
        // both servers are still null here.
        if (!OnPostgres()) GTEST_SKIP() << "several processes share a PostgreSQL store only";
        db = std::make_unique<TestDatabase>(folder / "");
        for (auto& server : servers) {
            // The takeover time of 100 ms is far below the 10 s that Eventually allows, so a job
            // can change hands within a test.
            server = std::make_unique<ServerProcess>(std::vector<std::string>{"--period-takeover-ms", "100"}, db.get());
            server->Start();
        }
    }

    // Members are destroyed in reverse order: the servers are killed first, then the database they
    // point to is dropped, and the folder goes last.
    TempFolder folder;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ServerProcess> servers[2];
};

TEST_F(SharedStore, PushThroughOneWakesAPollOnTheOther) {
    httplib::Client a = servers[0]->Client();
    const json device = Json(a.Post("/v1/push/devices", "", "application/json"));
    // The poll blocks until a message comes, so it runs on its own thread while this one sends the
    // push.
    auto waiting = std::async(std::launch::async, [&] {
        return Json(servers[1]->Client().Get("/v1/push/messages?wait=20", Bearer(device["secret"])));
    });
    // Without this wait the push could be stored before the poll arrives, and an immediate answer
    // would pass with no wake-up between processes.
    servers[1]->WaitForWaitingPolls(1);
    const auto sentAt = std::chrono::steady_clock::now();
    const json message = {{"to", device["token"]}, {"type", "send_event"}, {"data", {{"k", "v"}}}};
    ASSERT_EQ(a.Post("/v1/admin/push", Admin(), message.dump(), "application/json")->status, 200);
    // The poll asked to wait 20 s, so an answer within 5 s cannot come from its wait running out.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the poll was not woken";
    const json got = waiting.get();
    ASSERT_EQ(got["messages"].size(), 1u) << got.dump();
    EXPECT_EQ(got["messages"][0]["data"]["k"], "v");
    EXPECT_LT(std::chrono::steady_clock::now() - sentAt, std::chrono::seconds(5));
}

TEST_F(SharedStore, EveryAcknowledgedWriteIsReadBackFromBoth) {
    // The top 50 is held by the second process before the first one writes.
    httplib::Client reader = servers[1]->Client();
    const std::string top = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50";
    ASSERT_EQ(reader.Get(top, Admin())->status, 200);

    std::atomic<int> acknowledged = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            // Even writers use the first process and odd ones the second, so both write at the
            // same time.
            httplib::Client client = servers[w % 2]->Client();
            for (int round = 0; round < 10; ++round) {
                const std::string id = "w" + std::to_string(w) + "r" + std::to_string(round);
                const json entry = {{"Id", id}, {"ScoreCount", w * 10 + round}, {"Name", "p"}, {"TimeStamp", 1}};
                // The same record from both processes at once: a conflict is retried, never lost.
                auto res = client.Put("/v1/tree/Scores/Run/" + id, Admin(), entry.dump(), "application/json");
                auto shared = client.Put("/v1/tree/Shared/all", Admin(),
                                         json{{"n", round}}.dump(), "application/json");
                // Counts a round when both of its writes were acknowledged: 8 writers times 10
                // rounds gives the 80 expected below.
                if (res && res->status == 200 && shared && shared->status == 200) ++acknowledged;
            }
        });
    }
    // Joined before the assertion, because leaving the test with a joinable thread would end the
    // whole program.
    for (std::thread& t : writers) t.join();
    ASSERT_EQ(acknowledged, 80);

    for (const auto& server : servers) {
        httplib::Client client = server->Client();
        for (int w = 0; w < 8; ++w) {
            for (int round = 0; round < 10; ++round) {
                const std::string id = "w" + std::to_string(w) + "r" + std::to_string(round);
                const json value = Json(client.Get("/v1/tree/Scores/Run/" + id, Admin()));
                EXPECT_EQ(value["ScoreCount"], w * 10 + round) << id;
            }
        }
        // The held reply was told of the other process's writes.
        EXPECT_TRUE(Eventually([&] { return Json(client.Get(top, Admin()))["children"].size() == 50u; }));
        const json children = Json(client.Get(top, Admin()))["children"];
        // The scores w * 10 + round run from 0 to 79 without repeats, so the highest 50 are 30 to
        // 79, listed in rising order.
        EXPECT_EQ(children.back()["value"]["ScoreCount"], 79);
        EXPECT_EQ(children.front()["value"]["ScoreCount"], 30);
    }

    // Remote configuration held by the second process follows an upload through the first.
    const auto unlock = [&] {
        // The table is a JSON text inside the JSON reply, hence the second parse. Comparing parsed
        // values ignores spacing and key order.
        return json::parse(Json(reader.Get("/v1/admin/config", Admin()))["values"]["EggUnlockConfig"].get<std::string>());
    };
    const json before = unlock();  // now held
    const json table = {{"BronzeEggTimeInSeconds", 61}, {"SilverEggTimeInSeconds", 121}, {"GoldEggTimeInSeconds", 181}};
    // If the table already had these values, the wait below would succeed at once and prove
    // nothing.
    ASSERT_NE(before, table);
    ASSERT_EQ(servers[0]->Client().Put("/v1/admin/config/EggUnlockConfig", Admin(), table.dump(), "application/json")->status,
              200);
    EXPECT_TRUE(Eventually([&] { return unlock() == table; }));
}

TEST_F(SharedStore, AHeldTopFiftyFollowsTheOtherProcesssWrites) {
    // A full board: 60 entries, s0..s59 scoring 100..159; the top 50 is s10..s59.
    std::map<std::string, int> scores;
    httplib::Client writer = servers[0]->Client();
    httplib::Client reader = servers[1]->Client();
    const auto put = [&](const std::string& path, const json& value) {
        ASSERT_EQ(writer.Put("/v1/tree/Scores/Run/" + path, Admin(), value.dump(), "application/json")->status, 200);
    };
    const auto entry = [](const std::string& id, int score) {
        return json{{"Id", id}, {"ScoreCount", score}, {"Name", "p"}, {"TimeStamp", 1}};
    };
    for (int i = 0; i < 60; ++i) scores["s" + std::to_string(i)] = 100 + i;
    for (const auto& [id, score] : scores) put(id, entry(id, score));

    const std::string top = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50";
    const auto expected = [&] {
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [id, score] : scores) order.emplace_back(score, id);
        std::sort(order.begin(), order.end());
        std::vector<std::string> ids;
        for (std::size_t i = order.size() > 50 ? order.size() - 50 : 0; i < order.size(); ++i) ids.push_back(order[i].second);
        return ids;
    };
    const auto held = [&] {
        const json reply = Json(reader.Get(top, Admin()));
        std::vector<std::string> ids;
        for (const json& child : reply["children"]) ids.push_back(child["key"]);
        return ids;
    };
    struct Case {
        const char* what;
        std::string path;
        json value;
        std::function<void()> model;
    };
    const Case cases[] = {
        {"a new entry below the 50th", "n1", entry("n1", 5), [&] { scores["n1"] = 5; }},
        {"a new entry at the top", "n2", entry("n2", 500), [&] { scores["n2"] = 500; }},
        {"a held entry lowered out of the top", "s59", entry("s59", 1), [&] { scores["s59"] = 1; }},
        {"a held entry deleted", "s58", nullptr, [&] { scores.erase("s58"); }},
        {"an entry below raised into it", "s3", entry("s3", 300), [&] { scores["s3"] = 300; }},
        {"an entry below deleted", "s0", nullptr, [&] { scores.erase("s0"); }},
        {"a held entry's field written alone", "s40/ScoreCount", 1000, [&] { scores["s40"] = 1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held();  // the reply is held before the other process writes
        put(c.path, c.value);
        c.model();
        EXPECT_TRUE(Eventually([&] { return held() == expected(); })) << ::testing::PrintToString(held()) << "\n" << ::testing::PrintToString(expected());
    }
}

// Every process counts the others on the store: a new one at once, one that stops cleanly at
// once, one that dies once it misses three heartbeats.
TEST_F(SharedStore, StatusCountsTheLiveProcesses) {
    const auto processes = [&](const ServerProcess& s) { return Status(s)["processes"].get<int>(); };
    EXPECT_EQ(processes(*servers[0]), 2);
    EXPECT_EQ(processes(*servers[1]), 2);
    ServerProcess third({"--heartbeat-ms", "100"}, db.get());
    third.Start();
    EXPECT_EQ(processes(*servers[1]), 3);
    third.Kill();
    EXPECT_TRUE(Eventually([&] { return processes(*servers[1]) == 2; })) << "a dead process stops counting";
    ASSERT_EQ(servers[0]->Stop(), 0);
    EXPECT_EQ(processes(*servers[1]), 1);
}

TEST_F(SharedStore, KillingThePeriodJobsProcessMovesTheJob) {
    // Until one process has taken the job both may report the same, so the holder is looked up
    // after the two answers differ.
    ASSERT_TRUE(Eventually([&] { return Status(*servers[0])["periodJob"] != Status(*servers[1])["periodJob"]; }));
    const int holder = Status(*servers[0])["periodJob"] == true ? 0 : 1;
    ServerProcess& other = *servers[1 - holder];
    EXPECT_EQ(Status(other)["periodJob"], false) << "exactly one process runs the job";
    // SIGKILL gives the holder no chance to hand the job over, so the other process has to take it
    // unaided.
    servers[holder]->Kill();
    EXPECT_TRUE(Eventually([&] { return Status(other)["periodJob"] == true; })) << other.Log();
    // It runs the job: an operator's move lands, and a missing ServerTime is written again.
    ASSERT_EQ(other.Client().Put("/v1/admin/period", Admin(), json{{"startMs", 1234}}.dump(), "application/json")->status,
              200);
    EXPECT_EQ(Json(other.Client().Get("/v1/tree/ServerTime", Admin())), 1234);
}

// What a failover does to the servers: every session they have on the database ends at once.
TEST_F(SharedStore, EveryConnectionCutWritesAreStoredAndNotesAndTheJobComeBack) {
    const std::string top = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=50";
    httplib::Client reader = servers[1]->Client();
    ASSERT_EQ(reader.Get(top, Admin())->status, 200);  // held by the second process
    ASSERT_TRUE(Eventually([&] { return Status(*servers[0])["periodJob"] != Status(*servers[1])["periodJob"]; }));

    db->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND "
             "pid <> pg_backend_pid()");

    // Each writer and pooled reader finds its connection gone: the write runs again on a new one.
    httplib::Client writer = servers[0]->Client();
    for (int i = 0; i < 12; ++i) {
        const std::string id = "cut" + std::to_string(i);
        const json entry = {{"Id", id}, {"ScoreCount", 1000 + i}, {"Name", "p"}, {"TimeStamp", 1}};
        const auto res = writer.Put("/v1/tree/Scores/Run/" + id, Admin(), entry.dump(), "application/json");
        ASSERT_TRUE(res) << servers[0]->Log();
        EXPECT_EQ(res->status, 200) << res->body;
        const auto read = reader.Get("/v1/tree/Scores/Run/" + id, Admin());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->status, 200) << read->body;
    }
    // The second process listens again and its held top-50 follows the first one's writes.
    EXPECT_TRUE(Eventually([&] {
        const json children = Json(reader.Get(top, Admin()))["children"];
        return !children.empty() && children.back()["value"]["ScoreCount"] == 1011;
    }));
    // The weekly job's lock went with its session: one process takes it again.
    EXPECT_TRUE(Eventually([&] { return Status(*servers[0])["periodJob"] != Status(*servers[1])["periodJob"]; }));
}


TEST_F(SharedStore, ACommitCutOffBeforeItCommittedIsRunAgainAndAcknowledged) {
    // The first commit of a "slow" score waits in a deferred trigger, and its session is ended
    // there: the server never hears how its COMMIT ended, and must find out on the database.
    db->Exec(R"SQL(
CREATE SEQUENCE slow_commits;
CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF nextval('slow_commits') = 1 THEN PERFORM pg_sleep(30); END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT OR UPDATE ON tree DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW WHEN (NEW.path LIKE 'Scores/Run/slow%') EXECUTE FUNCTION slow_commit();
)SQL");
    auto put = std::async(std::launch::async, [&] {
        const json entry = {{"Id", "slow"}, {"ScoreCount", 7}, {"Name", "p"}, {"TimeStamp", 1}};
        return servers[0]->Client().Put("/v1/tree/Scores/Run/slow", Admin(), entry.dump(), "application/json");
    });
    EndSessionWaiting(*db, "", "wait_event = 'PgSleep' AND query = 'COMMIT'", "no COMMIT waited in the trigger");
    const auto res = put.get();
    ASSERT_TRUE(res) << servers[0]->Log();
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(Json(servers[1]->Client().Get("/v1/tree/Scores/Run/slow", Admin()))["ScoreCount"], 7);
}


TEST_F(SharedStore, AReadWhoseConnectionIsCutRunsAgain) {
    const json entry = {{"Id", "r"}, {"ScoreCount", 3}, {"Name", "p"}, {"TimeStamp", 1}};
    ASSERT_EQ(servers[0]->Client().Put("/v1/tree/Scores/Run/r", Admin(), entry.dump(), "application/json")->status, 200);
    // The read waits behind a lock, and its session is ended there.
    auto get = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return servers[1]->Client().Get("/v1/tree/Scores/Run/r", Admin());
    });
    EndSessionWaiting(*db, "LOCK TABLE tree IN ACCESS EXCLUSIVE MODE;", "wait_event_type = 'Lock'",
                      "no read waited for the lock");
    const auto res = get.get();
    ASSERT_TRUE(res) << servers[1]->Log();
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(Json(res)["ScoreCount"], 3);
}

}  // namespace
}  // namespace pt::server::testing
