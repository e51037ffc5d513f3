/*
 * Checks the file-backed player save against real encrypted files in a temporary folder. Each
 * Start() stands for one launch of the game, so a value set on one resource and read from the next
 * must have gone through the disk. Files() reads and plants records without going through the
 * resource, which shows what is stored while the resource may hold something newer. The tests
 * cover new-player defaults, which changes wait for a later save, score expiry, damaged files and
 * replacement by a cloud record.
 */
#include "engine/core/log.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/save_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace PlayerSavesResource;
using Utils::DataProvider::Local::EncryptedDataWriter;
using Utils::DataProvider::Local::LocalDataProvider;

namespace {

// Uses the encrypted writer so that it can read the resource's files and write ones the resource
// accepts.
LocalDataProvider Files() { return LocalDataProvider(std::make_unique<EncryptedDataWriter>()); }

std::unique_ptr<PersistenceSavesResource> Start() {
    auto resource = std::make_unique<PersistenceSavesResource>();
    resource->Initialise();
    return resource;
}

}  // namespace

class PersistenceSavesResourceTest : public TempDataDir {};

TEST_F(PersistenceSavesResourceTest, FirstStartCreatesThreeFilesWithNewPlayerDefaults) {
    const auto r = Start();
    for (const char* name : {"PlayerSavesResource.CurrencyData", "PlayerSavesResource.UserProgression",
                             "PlayerSavesResource.BackupScore"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(AppData(name))) << name;
    }
    EXPECT_EQ(r->CurrencyCount(), 0);
    EXPECT_EQ(r->SelectedGame(), EMiniGame::StackJump);
    EXPECT_EQ(r->SelectedCharacter(), 1);
    EXPECT_EQ(r->GetOpenedCharactersId(), std::vector<int>{1});
    EXPECT_EQ(r->GetEggStates(),
              (std::vector{EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg}));
    EXPECT_EQ(r->GetEggOpeningData(0), EggOpeningData(EEggRarity::Bronze, 0, 1, 0));
    EXPECT_THROW(r->GetEggOpeningData(1), std::out_of_range);  // empty slot text: too few parts
    // The same exception as for the empty slot, but from another cause: there is no fifth entry in
    // the list.
    EXPECT_THROW(r->GetEggOpeningData(4), std::out_of_range);
}

TEST_F(PersistenceSavesResourceTest, SelectionIsWrittenOnlyWithTheNextSave) {
    // The resource is a temporary that dies at the end of this statement. Choosing a game does not
    // save, and neither does destroying the resource, so the next start still finds StackJump.
    Start()->SetSelectedGame(EMiniGame::Run);
    EXPECT_EQ(Start()->SelectedGame(), EMiniGame::StackJump);

    {
        const auto r = Start();
        r->SetSelectedGame(EMiniGame::Run);
        r->SetSelectedCharacter(3);
        // The coin change is what saves here, and it takes the two selections above along with it.
        r->SetCurrencyCount(250);
    }
    const auto again = Start();
    EXPECT_EQ(again->SelectedGame(), EMiniGame::Run);
    EXPECT_EQ(again->SelectedCharacter(), 3);
    EXPECT_EQ(again->CurrencyCount(), 250);
    // Saving the balance also stamps the record. A record that was never saved keeps 0 and loses
    // to a later stamp at sign-in.
    EXPECT_GT(again->UserSaveData()->Version, 0);
}

TEST_F(PersistenceSavesResourceTest, HighScoresResetBySinceTimeAndRefreshedOnEqual) {
    {
        const auto r = Start();
        r->SetNewHighScore(EMiniGame::Run, 40);
        // The second argument is the time from which scores count; 0 accepts the score whenever it
        // was set.
        EXPECT_EQ(r->GetHighScore(EMiniGame::Run, 0), 40);

        engine::log::Capture log;
        // A lower score is reported as an error and the 40 stays.
        r->SetNewHighScore(EMiniGame::Run, 39);
        EXPECT_EQ(log.Count("New high score for Run is smaller than current", engine::log::Level::Error), 1u);
        const std::int64_t before = Files().GetModel<BackupScore>()->TimeStamp;
        r->SetNewHighScore(EMiniGame::Run, 40);
        // An equal score renews the time stamp, so the score stays valid for longer. Both writes
        // can fall within one millisecond, hence "at least" instead of "later".
        EXPECT_GE(Files().GetModel<BackupScore>()->TimeStamp, before);
        EXPECT_EQ(r->GetHighScore(EMiniGame::Run, 0), 40);

        // One minute ahead of now, so the score's stamp is older than the requested start and the
        // score counts as expired. Reading it clears the value in memory, while the file keeps 40
        // until something saves.
        const std::int64_t later = NowUnixMilliseconds() + 60'000;
        EXPECT_EQ(r->GetHighScore(EMiniGame::Run, later), 0);
        EXPECT_EQ(Files().GetModel<BackupScore>()->RunGameScore, 40);  // not written yet
        // An unrelated coin change writes the score record as well, which carries the cleared
        // value to disk.
        r->SetCurrencyCount(1);
    }
    EXPECT_EQ(Files().GetModel<BackupScore>()->RunGameScore, 0);
}

TEST_F(PersistenceSavesResourceTest, BoughtEggCountsOutsideTheListAndAMissingList) {
    {
        const auto r = Start();
        engine::log::Capture log;
        // Reading and writing treat a bad slot differently: a read logs an error and returns 0, a
        // write throws.
        EXPECT_EQ(r->GetBoughtEggCount(4), 0);
        EXPECT_EQ(r->GetBoughtEggCount(-1), 0);
        EXPECT_EQ(log.Count("IndexOutOfRangeException: Index was outside the bounds of the array",
                            engine::log::Level::Error), 2u);
        EXPECT_THROW(r->UpdateBoughtEggCount(4, 1), std::out_of_range);
    }
    UserProgression noList;
    // Unset is not the same as empty: the list is missing altogether. The update has to create
    // four zeros before it can store 5 at index 2, giving 0, 0, 5, 0.
    noList.BoughtInSlotEggsCount.reset();
    Files().SaveModel(noList);
    Start()->UpdateBoughtEggCount(2, 5);
    EXPECT_EQ(Files().GetModel<UserProgression>()->BoughtInSlotEggsCount, (std::vector{0, 0, 5, 0}));
}

// A damaged or tampered file must not stop every start-up: it is kept aside and the player starts
// over from defaults, with the reader's error in the log.
TEST_F(PersistenceSavesResourceTest, DamagedFileIsKeptAsideAndReplacedByDefaults) {
    // Gives the player something to lose, so the 0 after the damage proves that defaults were
    // loaded.
    Start()->SetCurrencyCount(500);
    { std::ofstream(AppData("PlayerSavesResource.CurrencyData"), std::ios::trunc) << "eyJJdiI6"; }

    // Capturing begins before the start, because the read error is logged while the resource
    // loads.
    engine::log::Capture log;
    const auto r = Start();
    EXPECT_EQ(r->CurrencyCount(), 0);
    EXPECT_EQ(log.Count("[Saves] PlayerSavesResource.CurrencyData cannot be read (Error decrypting: ",
                        engine::log::Level::Error), 1u);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AppData())) {
        // Only the front of the name is compared, since the ending varies. Exactly one copy must
        // exist and hold the damaged text unchanged, so that it can still be examined.
        if (entry.path().filename().string().starts_with("PlayerSavesResource.CurrencyData.corrupt-")) {
            ++aside;
            std::ifstream in(entry.path());
            std::string text;
            in >> text;
            EXPECT_EQ(text, "eyJJdiI6");
        }
    }
    EXPECT_EQ(aside, 1);

    // Cleared so that the next start is judged alone: it finds a readable file of defaults and
    // must not report the damage again.
    log.Clear();
    EXPECT_EQ(Start()->CurrencyCount(), 0);
    EXPECT_EQ(log.Count("", engine::log::Level::Error), 0u);
}

TEST_F(PersistenceSavesResourceTest, OverrideDataSharesTheCloudRecord) {
    const auto r = Start();
    // A second character makes the wipe visible: the list has to shrink back to 1 when another
    // owner's record takes over.
    r->SaveOpenedCharacter({1, 4});
    auto cloud = std::make_shared<CurrencyData>("user-7");
    cloud->CurrencyCount = 90;
    engine::log::Capture log;
    r->OverrideData(cloud, LoginProvider::GamesService);
    EXPECT_TRUE(log.Contains("[Login] User data cleared.\nlocal:/"));
    EXPECT_TRUE(log.Contains("remote:user-7/0 \nprovider:GamesService"));
    EXPECT_EQ(r->GetOpenedCharactersId(), std::vector<int>{1});
    // Changed after the hand-over on purpose. The resource must show 91, because it holds this
    // same object and not a copy; the pointer comparison below confirms it.
    cloud->CurrencyCount = 91;
    EXPECT_EQ(r->CurrencyCount(), 91);
    EXPECT_EQ(r->UserSaveData().get(), cloud.get());
}
