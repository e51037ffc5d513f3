// The coin records meeting at sign-in: local against cloud, by time stamp and owner, with the
// cloud side on a real server.

#include "game/saves/cloud_saves_resource.h"
#include "game/saves/persistence_saves_resource.h"
#include "server/server_process.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace {

using PlayerSavesResource::CloudSavesResource;
using PlayerSavesResource::CurrencyData;
using PlayerSavesResource::PersistenceSavesResource;
using namespace pt::server::testing;

// One sign-in: the two records before it and the state expected after it. The versions are the
// time stamps being compared, and small numbers are enough because only their order matters.
struct Row {
    const char* name;
    LoginProvider provider;
    const char* localId;  // "uid" stands for the signed-in user
    std::int64_t localVersion;
    int localCoins;
    std::int64_t cloudVersion;
    int cloudCoins;
    int balance;               // what the game shows afterwards
    const char* localIdAfter;  // "uid" as above
    bool wiped;                // local progression back to a new player's
    // When the cloud record wins, nothing is sent back, so this is true only where the local coins
    // are kept.
    bool cloudWritten;         // the winning local record went to the cloud at once
};

// GoogleTest finds this overload by the argument type and prints the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Ownership is weighed before time: "AccountAsSaveSignedInAsB" has the later local stamp, 999
// against 5, and still loses because the save belongs to another user. Progression is wiped where
// the cloud wins for a platform account and the local id is not that account's. Guests keep their
// progression and end with an empty local id, even if it held the uid before.
const Row kRows[] = {
    {"NewPlatformAccountAfterOfflinePlay", LoginProvider::GamesService, "", 100, 50, 0, 0, 50, "uid", false, true},
    {"FreshInstallWithACloudRecord", LoginProvider::GamesService, "", 0, 0, 5, 70, 70, "uid", true, false},
    {"AccountAsSaveSignedInAsB", LoginProvider::GamesService, "someone-else", 999, 10, 5, 30, 30, "uid", true, false},
    {"GuestWithANewerCloudBalance", LoginProvider::Guest, "", 10, 5, 20, 40, 40, "", false, false},
    {"GuestWithANewerLocalBalance", LoginProvider::Guest, "uid", 30, 5, 20, 40, 5, "", false, true},
    {"EqualTimeStampsGoToTheCloud", LoginProvider::GamesService, "uid", 20, 5, 20, 40, 40, "uid", false, false},
};

class Reconciliation : public ::testing::TestWithParam<Row> {
protected:
    // One server process serves all rows, since it is started per suite. The app, the client and
    // the data folder are new for each row.
    static void SetUpTestSuite() {
        _server = std::make_unique<ServerProcess>();
        _server->Start();
    }
    static void TearDownTestSuite() { _server.reset(); }

    static inline std::unique_ptr<ServerProcess> _server;
    TempFolder _folder;
};

TEST_P(Reconciliation, LaterTimeStampWinsAndOwnersAreKept) {
    const Row& row = GetParam();
    engine::App app(engine::AppOptions{.headless = true, .dataDir = _folder / "data"});
    engine::log::Capture log;
    auto client = std::make_shared<platform::cloud::CloudClient>(
        platform::cloud::CloudClientOptions{.serverUrl = "http://127.0.0.1:" + std::to_string(_server->Port())});
    const std::string uid = client->SignInAnonymously({}).userId;
    // The user id is known only after sign-in, so the table holds the word "uid" and this puts the
    // real one in its place.
    const auto id = [&](const char* s) { return std::string(s) == "uid" ? uid : std::string(s); };

    auto local = std::make_shared<PersistenceSavesResource>();
    local->Initialise();
    // Three characters before the meeting, so that a wipe shows as a list of one afterwards.
    local->SaveOpenedCharacter({1, 2, 3});
    *local->UserSaveData() = CurrencyData(id(row.localId));
    // Set on the record directly, because SetCurrencyCount would stamp it with the current time
    // and spoil the row's version.
    local->UserSaveData()->Version = row.localVersion;
    local->UserSaveData()->CurrencyCount = row.localCoins;
    auto cloudRecord = std::make_shared<CurrencyData>(uid);
    cloudRecord->Version = row.cloudVersion;
    cloudRecord->CurrencyCount = row.cloudCoins;

    CloudSavesResource cloud(uid, platform::cloud::DatabaseReference(client), local);
    // The cloud record is handed over in memory and not stored on the server. A record found there
    // after Reconcile() was therefore written by it.
    cloud.SetUserSaveData(cloudRecord);
    CloudSavesResource::Reconcile(*local, cloud, cloudRecord, row.provider);

    EXPECT_EQ(cloud.CurrencyCount(), row.balance);
    EXPECT_EQ(local->UserSaveData()->Id, id(row.localIdAfter));
    EXPECT_EQ(local->GetOpenedCharactersId().size(), row.wiped ? 1U : 3U);
    EXPECT_EQ(log.Count("[Login] User data cleared", engine::log::Level::Error), row.wiped ? 1U : 0U);
    // Writes are sent in the background, so the server can be read only once they have finished.
    ASSERT_TRUE(client->WaitForWrites(std::chrono::seconds(5)));
    const nlohmann::json stored = client->ReadOnce("Users/" + uid, {});
    // -1 stands for no record. The first row expects its 50 local coins here, while
    // "FreshInstallWithACloudRecord" expects -1 although the game shows 70.
    EXPECT_EQ(stored.is_null() ? -1 : stored.value("CurrencyCount", -1), row.cloudWritten ? row.localCoins : -1);

    // The next change of the balance reaches both stores.
    cloud.SetCurrencyCount(row.balance + 1);
    ASSERT_TRUE(client->WaitForWrites(std::chrono::seconds(5)));
    EXPECT_EQ(local->CurrencyCount(), row.balance + 1);
    const nlohmann::json after = client->ReadOnce("Users/" + uid, {});
    EXPECT_EQ(after.value("CurrencyCount", -1), row.balance + 1);
    // The stored record must name the signed-in user even for guests, whose local record has an
    // empty id.
    EXPECT_EQ(after.value("Id", ""), uid);
    EXPECT_EQ(client->FailedWrites(), 0);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Reconciliation, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace
