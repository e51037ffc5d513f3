// Tree paths, value preparation and the index behind ordered queries.

#include <gtest/gtest.h>

#include "server/api/error.h"
#include "server/store/sqlite.h"
#include "server/tree/path.h"
#include "server/tree/rules.h"
#include "server/tree/tree_store.h"
#include "server_process.h"

namespace pt::server::tree {
namespace {

using nlohmann::json;

// A path of `bytes` bytes made of full-length keys.
std::string PathOfBytes(std::size_t bytes) {
    std::string path;
    while (path.size() < bytes) {
        if (!path.empty()) path += '/';
        // The slash is added before the remainder is taken, so it counts towards the total. For
        // 768 bytes, five full keys with their slashes take 5 * 129 = 645, and a sixth key of 123
        // fills the rest.
        path += std::string(std::min<std::size_t>(128, bytes - path.size()), 'k');
    }
    return path;
}

TEST(TreePath, ParsesPlainKeysAndRefusesTheRest) {
    struct Case {
        std::string text;
        bool ok;
        std::size_t keys;
    };
    // The length cases come in pairs around a limit: a key of 128 bytes passes and 129 fails, a
    // path of 768 passes and 769 fails. PathOfBytes keeps its keys within 128 bytes, so the total
    // alone is at fault in its 769 case. The text with a zero byte is given its length of 9, as it
    // would otherwise end at "Users/a" and be accepted. An empty path and a lone slash both parse
    // to no keys, which is the root.
    const Case cases[] = {
        {"", true, 0},
        {"/", true, 0},
        {"Users/abc", true, 2},
        {"/Scores/Run/u-1_x:y@z/", true, 3},
        {"Users//abc", false, 0},
        {"Users/..", false, 0},
        {"Users/.", false, 0},
        {"Users/a b", false, 0},
        {std::string("Users/a\0b", 9), false, 0},
        {"Users/\xc3\xa9", false, 0},
        {"a/$serverTime", false, 0},
        {std::string(129, 'k'), false, 0},
        {std::string(128, 'k'), true, 1},
        {std::string(769, 'k'), false, 0},
        {PathOfBytes(768), true, 6},
        {"/" + PathOfBytes(768) + "/", true, 6},  // the slashes around a path are not part of it
        {PathOfBytes(767) + "/", true, 6},
        {PathOfBytes(769), false, 0},
    };
    for (const Case& c : cases) {
        Path path;
        const auto error = ParsePath(c.text, Limits{}, path);
        EXPECT_EQ(!error.has_value(), c.ok) << c.text.substr(0, 40) << ": " << error.value_or("");
        if (c.ok) {
            EXPECT_EQ(path.size(), c.keys) << c.text;
        }
    }
    // 33 one-letter keys take 66 bytes, far below the length limit, so it is the number of keys
    // that gets this path refused.
    std::string deep;
    for (int i = 0; i < 33; ++i) deep += "/k";
    Path path;
    EXPECT_TRUE(ParsePath(deep, Limits{}, path).has_value());
}

TEST(TreeValue, PlaceholdersAreReplacedAtAnyDepthAndNullsDropped) {
    json value = json::parse(R"({"a":{"$serverTime":true},"b":[{"c":{"$serverTime":true}}],"d":null,"e":{"f":null}})");
    // PrepareValue changes the value in place and returns an error or nothing; 777 is the time
    // that replaces the placeholders.
    ASSERT_FALSE(PrepareValue(value, 2, 777, Limits{}).has_value());
    EXPECT_EQ(value["a"], 777);
    EXPECT_EQ(value["b"][0]["c"], 777);
    EXPECT_FALSE(value.contains("d"));
    // "e" held nothing but a null, so once that is dropped the emptied object goes as well.
    EXPECT_FALSE(value.contains("e"));
}

TEST(TreeValue, RefusesBadKeysAndDeepNesting) {
    json badKey = json::parse(R"({"ok":{"no/slash":1}})");
    EXPECT_TRUE(PrepareValue(badKey, 1, 0, Limits{}).has_value());
    json deep = 1;
    // Each pass wraps the value in one more object, which makes 30 levels around the number.
    for (int i = 0; i < 30; ++i) deep = json{{"k", deep}};
    // The levels of the value add to the second argument: 30 + 3 = 33 is refused here, while the
    // same value passes below with 30 + 1 = 31.
    EXPECT_TRUE(PrepareValue(deep, 3, 0, Limits{}).has_value());
    EXPECT_FALSE(PrepareValue(deep, 1, 0, Limits{}).has_value());

    std::string error;
    // 65 nested arrays are one more than the 64 allowed. The next text is shallow but cut short,
    // so it is refused as malformed.
    EXPECT_FALSE(ParseJsonBody(std::string(65, '[') + std::string(65, ']'), 64, error).has_value());
    EXPECT_FALSE(ParseJsonBody("[1,", 64, error).has_value());
    EXPECT_TRUE(ParseJsonBody(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", 4, error))
        << "brackets inside strings do not count";
}

TEST(TreeRules, OwnRecordsOnly) {
    const Caller user{.admin = false, .userId = "me"};
    const Caller admin{.admin = true, .userId = {}};
    const json coins = {{"Id", "me"}, {"Version", 5}, {"CurrencyCount", 3}};
    // Parses the text as a request path would be and reports a test failure if it is refused, so
    // that a mistyped path is not taken for a rule's verdict.
    const auto path = [](std::string text) {
        Path p;
        EXPECT_FALSE(ParsePath(text, Limits{}, p).has_value());
        return p;
    };
    EXPECT_NO_THROW(CheckWrite(user, path("Users/me"), coins));
    // Inside the caller's own record the rule depends on the field: Version may be written by
    // itself, but CurrencyCount may not, although the whole record containing it was accepted just
    // above.
    EXPECT_NO_THROW(CheckWrite(user, path("Users/me/Version"), 9));
    EXPECT_THROW(CheckWrite(user, path("Users/me/CurrencyCount"), 9), ApiError);
    EXPECT_THROW(CheckWrite(user, path("Users/you"), coins), ApiError);
    EXPECT_NO_THROW(CheckWrite(admin, path("Anything/at/all"), 1));
    EXPECT_NO_THROW(CheckRead(user, path("Users/me/Version")));
    // Reading is wider than writing own records: another user's score is readable, while another
    // user's record under Users is not.
    EXPECT_NO_THROW(CheckRead(user, path("Scores/Run/you")));
    EXPECT_THROW(CheckRead(user, path("ServerTime/x")), ApiError);
    EXPECT_THROW(CheckRead(user, path("Users/you")), ApiError);
}

TEST(TreeStoreQuery, OrderedQueryWalksTheExpressionIndex) {
    testing::TempFolder folder;
    store::SqliteDatabase db({.path = (folder / "t.db").string(),
                        .indexedChildren = {"ScoreCount", "Time-Stamp"}});  // '-' needs the quoted name
    TreeStore tree(db);
    for (int i = 0; i < 20; ++i) {
        // 7 and 20 share no factor, so (i * 7) % 20 gives each score from 0 to 19 once, out of
        // order. Children written in score order could hide a missing sort.
        tree.Write({"Scores", "Run", "u" + std::to_string(i)}, json{{"ScoreCount", (i * 7) % 20}});
    }
    std::string plan;
    db.Read([&](store::Connection& c) {
        // Asks SQLite how it would run the store's own query text, so the check follows that query
        // if it changes. The readable step is in the fourth column of each plan row, index 3.
        auto& stmt = c.Prepare("EXPLAIN QUERY PLAN " + db.OrderedQuerySql("ScoreCount"));
        stmt.Bind(1, std::string_view("Scores/Run")).Bind(2, std::int64_t{5});
        while (stmt.Step()) plan += std::string(stmt.Text(3)) + "\n";
    });
    // "Covering" means that the index alone supplies the columns the query needs, with no lookup
    // in the table. A temporary B-tree, ruled out next, is what SQLite reports when it has to sort
    // the rows itself.
    EXPECT_NE(plan.find("USING COVERING INDEX tree_by_ScoreCount"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "sorted outside the index:\n" << plan;

    const json top = json::parse(tree.QueryLast({"Scores", "Run"}, "ScoreCount", 3));
    ASSERT_EQ(top["children"].size(), 3u);
    // Of the scores 0 to 19 the last three are 17, 18 and 19, returned lowest first.
    EXPECT_EQ(top["children"][0]["value"]["ScoreCount"], 17);
    EXPECT_EQ(top["children"][2]["value"]["ScoreCount"], 19);

    // A node written whole still answers, sorted in memory.
    tree.Write({"Scores", "Whole"}, json{{"a", {{"ScoreCount", 2}}}, {"b", {{"ScoreCount", 1}}}, {"c", {{"Other", 1}}}});
    // "c" has no ScoreCount and must not take one of the two places, which go to "b" with 1 and
    // "a" with 2.
    const json whole = json::parse(tree.QueryLast({"Scores", "Whole"}, "ScoreCount", 2));
    ASSERT_EQ(whole["children"].size(), 2u);
    EXPECT_EQ(whole["children"][0]["key"], "b");
    EXPECT_EQ(whole["children"][1]["key"], "a");
}

TEST(TreeStoreWrite, WritesBelowAndAboveARowMerge) {
    testing::TempFolder folder;
    store::SqliteDatabase db({.path = (folder / "t.db").string(), .indexedChildren = {}});
    TreeStore tree(db);
    tree.Write({"Users", "me"}, json{{"Id", "me"}, {"Version", 1}, {"CurrencyCount", 3}});
    // Writes below a record that was stored whole: the new Version has to show both in the full
    // record and at its own path, with the other fields kept.
    tree.Write({"Users", "me", "Version"}, 99);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(tree.Read({"Users", "me"}), (json{{"Id", "me"}, {"Version", 99}, {"CurrencyCount", 3}}));
    EXPECT_EQ(tree.Read({"Users", "me", "Version"}), 99);
    tree.Write({"Users", "you"}, json{{"Id", "you"}});
    EXPECT_EQ(tree.Read({"Users"}).size(), 2u);
    // A write above existing records replaces them instead of merging, so "me" and "you" both
    // disappear.
    tree.Write({"Users"}, json{{"only", 1}});
    EXPECT_EQ(tree.Read({"Users"}), (json{{"only", 1}}));
    EXPECT_TRUE(tree.Read({"Users", "me"}).is_null());
    // Writing null deletes, and a parent left with no children reads as null too, not as an empty
    // object.
    tree.Write({"Users", "only"}, nullptr);
    EXPECT_TRUE(tree.Read({"Users"}).is_null());
}

// Ordered-query replies held by one store, checked against a second store on the same database
// that holds none: after any write through the first, both must answer alike.
struct Query {
    Path path;
    std::string field;
    std::size_t limit;
};

struct CacheFixture {
    CacheFixture() {
        // Fills the database in one Write through the static WriteIn, so neither store has
        // answered a query yet. In Run the scores rise from 0 to 90 while the time stamps fall
        // from 100 to 91, so a reply ordered by the wrong field would differ.
        db.Write([](store::Connection& c) {
            for (int i = 0; i < 10; ++i) {
                TreeStore::WriteIn(c, {"Scores", "Run", "u" + std::to_string(i)},
                                   json{{"ScoreCount", i * 10}, {"TimeStamp", 100 - i}});
            }
            for (int i = 0; i < 5; ++i) {
                TreeStore::WriteIn(c, {"Scores", "Stack", "s" + std::to_string(i)}, json{{"ScoreCount", i}});
            }
        });
    }

    // Compares whole replies. The call also has a side effect that the tests rely on: asking the
    // caching store leaves it holding a reply for a later call to check.
    void ExpectFresh(const Query& q, const std::string& when) {
        EXPECT_EQ(cached.QueryLast(q.path, q.field, q.limit), uncached.QueryLast(q.path, q.field, q.limit))
            << when << ": " << Join(q.path) << " by " << q.field << ", last " << q.limit;
    }

    // The order matters: the database file lies in the folder and both stores use the database, so
    // they are built in this order and destroyed in reverse.
    testing::TempFolder folder;
    store::SqliteDatabase db{{.path = (folder / "t.db").string(),
                        .indexedChildren = {"ScoreCount", "TimeStamp"}}};
    TreeStore cached{db};
    TreeStore uncached{db, 0};
};

TEST(TreeStoreCache, RepliesAreHeldPerPathFieldAndLimit) {
    const Query first = {{"Scores", "Run"}, "ScoreCount", 3};
    // Each query differs from the first in one part: path, field or limit. If that part were left
    // out when held replies are looked up, the first reply would come back for the second
    // question.
    const Query others[] = {
        {{"Scores", "Stack"}, "ScoreCount", 3},
        {{"Scores", "Run"}, "TimeStamp", 3},
        {{"Scores", "Run"}, "ScoreCount", 5},
    };
    for (const Query& other : others) {
        // A new fixture per pass, so the first query is the one reply held when the other is
        // asked.
        CacheFixture f;
        f.ExpectFresh(first, "first");
        f.ExpectFresh(other, "asked after the first");
    }
}

TEST(TreeStoreCache, WritesAtBelowAndAboveAHeldNodeKeepItsRepliesRight) {
    struct Case {
        const char* name;
        Path path;
        json value;
    };
    // With a limit of 3 the held scores are u7 at 70, u8 at 80 and u9 at 90, and the cases are
    // built around them. Moving u7 to 95 turns the lowest into the highest, a new 85 pushes u7
    // out, and deleting u9 must bring in u6 with 60, which the held reply does not contain. Two
    // newcomers tie u7 at 70, where the order of the keys decides.
    const Case cases[] = {
        {"a held child rises", {"Scores", "Run", "u8"}, {{"ScoreCount", 1000}}},
        {"a held child moves among the held", {"Scores", "Run", "u7"}, {{"ScoreCount", 95}}},
        {"a held child falls below the rest", {"Scores", "Run", "u9"}, {{"ScoreCount", 1}}},
        {"a held child is deleted", {"Scores", "Run", "u9"}, nullptr},
        {"a child not held is deleted", {"Scores", "Run", "u0"}, nullptr},
        {"a new child above the lowest held", {"Scores", "Run", "n1"}, {{"ScoreCount", 85}}},
        {"a new child below every held one", {"Scores", "Run", "n2"}, {{"ScoreCount", 5}}},
        {"a new child ties the lowest held, key above", {"Scores", "Run", "zz"}, {{"ScoreCount", 70}}},
        {"a new child ties the lowest held, key below", {"Scores", "Run", "a"}, {{"ScoreCount", 70}}},
        {"a child without the field", {"Scores", "Run", "x"}, {{"Name", "n"}}},
        {"a child with a text score", {"Scores", "Run", "t"}, {{"ScoreCount", "high"}}},
        {"a child with an object score", {"Scores", "Run", "o"}, {{"ScoreCount", {{"a", 1}}}}},
        {"a write below a held child", {"Scores", "Run", "u2", "ScoreCount"}, 1000},
        {"the node replaced whole", {"Scores", "Run"}, {{"a", {{"ScoreCount", 1}}}}},
        {"the node above replaced whole", {"Scores"}, {{"Run", {{"b", {{"ScoreCount", 2}}}}}}},
        {"the root replaced", {}, {{"Scores", {{"Run", {{"c", {{"ScoreCount", 3}}}}}}}}},
        {"a write elsewhere", {"Scores", "Stack", "s1"}, {{"ScoreCount", 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture fixture;  // a fresh database for each case
        const Query queries[] = {
            {{"Scores", "Run"}, "ScoreCount", 3},   // the last few of many
            {{"Scores", "Run"}, "ScoreCount", 50},  // every child
            {{"Scores", "Run"}, "TimeStamp", 3},
            {{"Scores", "Stack"}, "ScoreCount", 3},
        };
        // Makes the caching store hold all four replies before the write; without this the write
        // would find nothing to keep right and the case would prove little.
        for (const Query& q : queries) fixture.ExpectFresh(q, "before");
        // Goes through the caching store, which has to notice its own write; the other store
        // simply reads the database again.
        fixture.cached.Write(c.path, c.value);
        for (const Query& q : queries) fixture.ExpectFresh(q, c.name);
        // A second write on top of the first, to the most contested child.
        fixture.cached.Write({"Scores", "Run", "u9"}, json{{"ScoreCount", 2}});
        // Tests the replies as the first write and the queries after it left them. In the plain
        // case u9 drops from 90 to 2, so the last three become u6, u7 and u8.
        for (const Query& q : queries) fixture.ExpectFresh(q, std::string(c.name) + ", then u9 falls");
    }
}

}  // namespace
}  // namespace pt::server::tree
