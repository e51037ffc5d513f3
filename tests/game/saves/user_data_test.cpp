/*
 * Exercises the save layer in two settings. The first calls UserDataManager and PlayerData against
 * an in-memory save resource and a call recorder, with preferences in a JSON file in a temporary
 * directory. A new engine::App stands for a new start of the game, so the App has to exist before
 * preferences are opened or PlayerData is given its resource. The second writes an old
 * UserSaveData record to disk, runs UserDataMigration and reads back the CurrencyData and
 * UserProgression it is split into. There the order of writes matters: the progression lands
 * before the coin record.
 */
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/player_data_links.h"
#include "game/saves/save_test_support.h"
#include "game/saves/user_data_manager.h"
#include "game/saves/user_data_migration.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace PlayerSavesResource;
using namespace std::chrono;
using Utils::DataProvider::Local::EncryptedDataWriter;
using Utils::DataProvider::Local::LocalDataProvider;

namespace {

// A save resource in memory that counts the writes of the selections and the balance.
class MemorySaves final : public IPlayerSavesResource {
public:
    // The stored values are public so that a test can seed or change them directly, behind the
    // manager's back and without moving the write counters below.
    std::int32_t coins = 0;
    EMiniGame game = EMiniGame::StackJump;
    std::int32_t character = 1;
    // Indexed by slot id, with four slots from 0 to 3.
    std::vector<std::int32_t> bought{0, 0, 0, 0};
    std::map<EMiniGame, std::int32_t> scores;
    // Incremented in the setters even when the value is the same, so a count of 0 proves that the
    // caller skipped the write, not that it wrote an equal value.
    int coinWrites = 0;
    int gameWrites = 0;
    int characterWrites = 0;

    std::int32_t CurrencyCount() override { return coins; }
    void SetCurrencyCount(std::int32_t value) override {
        coins = value;
        ++coinWrites;
    }
    EMiniGame SelectedGame() override { return game; }
    void SetSelectedGame(EMiniGame value) override {
        game = value;
        ++gameWrites;
    }
    std::int32_t SelectedCharacter() override { return character; }
    void SetSelectedCharacter(std::int32_t value) override {
        character = value;
        ++characterWrites;
    }
    // From here to the egg opening data the reads give fixed answers and the saves are dropped, so
    // opened characters and egg states cannot be round-tripped through this class.
    std::vector<std::int32_t> GetOpenedCharactersId() override { return {1}; }
    void SaveOpenedCharacter(const std::vector<std::int32_t>&) override {}
    std::vector<EEggState> GetEggStates() override { return {}; }
    void SaveEggStates(const std::vector<EEggState>&) override {}
    EggOpeningData GetEggOpeningData(int) override { return {}; }
    void SaveEggOpeningData(int, const EggOpeningData&) override {}
    // Ignores the second argument. The map's operator[] inserts a 0 for a game with no entry yet,
    // so a game without a score reads as 0.
    std::int32_t GetHighScore(EMiniGame g, std::int64_t) override { return scores[g]; }
    void SetNewHighScore(EMiniGame g, std::int32_t score) override { scores[g] = score; }
    // A slot id outside 0 to 3 throws std::out_of_range from at(); a negative one becomes a huge
    // index in the cast and throws as well.
    std::int32_t GetBoughtEggCount(int slotId) override { return bought.at(static_cast<std::size_t>(slotId)); }
    void UpdateBoughtEggCount(int slotId, std::int32_t count) override { bought.at(static_cast<std::size_t>(slotId)) = count; }
};

// One object takes both roles, so score reports and coin events land in a single list and a test
// can compare the whole sequence, order included, with one expectation.
struct Recorder final : IScoreReporting, ICoinAnalytics {
    std::vector<std::string> calls;
    void SetNewHighScore(EMiniGame game, int score) override {
        calls.push_back(fmt::format("SetNewHighScore {} {}", ToString(game), score));
    }
    void SetBestScore(int score) override { calls.push_back(fmt::format("SetBestScore {}", score)); }
    void CollectCoins(int count) override { calls.push_back(fmt::format("CollectCoins {}", count)); }
    void SpendCoins(int count) override { calls.push_back(fmt::format("SpendCoins {}", count)); }
};

// A user with a display name of its own, to set against OfflineUser, which has to come out as the
// anonymous name.
class NamedUser final : public IUserInfo {
public:
    explicit NamedUser(std::string name) : _name(std::move(name)) {}
    std::string UserId() const override { return "u-1"; }
    std::string DisplayName() const override { return _name; }
    std::string Email() const override { return {}; }
    std::optional<std::string> PhotoUrl() const override { return std::nullopt; }
    std::string ProviderId() const override { return "guest"; }

private:
    std::string _name;
};

// Builds a new provider on each call, so nothing kept inside the object that did a write can
// answer a later read.
LocalDataProvider Files() { return LocalDataProvider(std::make_unique<EncryptedDataWriter>()); }

}  // namespace

class UserDataTest : public TempDataDir {
protected:
    // The base goes first because NewGame opens the preference file under _dir. The resource and
    // the recorder are made once per test and outlive each NewGame, as stored data outlives a
    // restart.
    void SetUp() override {
        TempDataDir::SetUp();
        saves = std::make_shared<MemorySaves>();
        recorder = std::make_shared<Recorder>();
        NewGame();
    }
    // Runs in reverse order of creation: the preferences close while the App that owns their store
    // still exists, and the directory goes last, once nothing has a file open in it.
    void TearDown() override {
        engine::Prefs::Close();
        app.reset();
        TempDataDir::TearDown();
    }
    // A new App on the same store, as a new start of the game finds it: nothing read yet.
    void NewGame(bool withStore = true) {
        // On the first call there is no App yet and so no open store to close.
        if (app) engine::Prefs::Close();
        app.reset();
        app.emplace(engine::AppOptions{.headless = true});  // owns the player data and the preference store
        // The path is the same on each call within a test, so preferences written before a NewGame
        // are found again after it.
        engine::Prefs::Open(_dir / "prefs.json");
        // Without this call PlayerData has no save resource, the state that the start-up test
        // below needs.
        if (withStore) PlayerData::Initialise(saves);
        PlayerDataLinks::SetScoreManager(recorder);
        PlayerDataLinks::SetAnalyticsManager(recorder);
    }

    // An optional, so that it can be destroyed and built again in the middle of a test.
    std::optional<engine::App> app;

    std::shared_ptr<MemorySaves> saves;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(UserDataTest, PurchasesSpendOnlyWhatTheBalanceAllows) {
    struct Case {
        int balance;
        int price;
        bool bought;
        int after;
    };
    // The edges of the price check: an exact balance buys and leaves 0, a price one coin above the
    // balance changes nothing, and a price of 0 is still a purchase, with its own event (100) and
    // its own SpendCoins 0 report.
    const Case cases[] = {{100, 100, true, 0}, {100, 101, false, 100}, {100, 0, true, 100}, {0, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("balance {} price {}", c.balance, c.price));
        // The new App comes before the balance is set, so each case starts with nothing read yet
        // and the first read finds this case's coins.
        NewGame();
        saves->coins = c.balance;
        recorder->calls.clear();
        std::vector<int> raised;
        // Declared after the vector its handler writes to, and so destroyed before it.
        const engine::Subscription sub = UserDataManager::OnUserCurrencyChangeEvent().Add([&](int v) { raised.push_back(v); });
        int success = 0;
        int failure = 0;
        UserDataManager::TryToPurchaseSoft(
            c.price, [&] { ++success; }, [&] { ++failure; });
        EXPECT_EQ(success, c.bought ? 1 : 0);
        EXPECT_EQ(failure, c.bought ? 0 : 1);
        EXPECT_EQ(UserDataManager::CurrencyCount(), c.after);
        EXPECT_EQ(saves->coins, c.after);
        // A purchase raises exactly one event, carrying the balance after the spend; a refusal
        // raises none and reports nothing to analytics.
        EXPECT_EQ(raised, c.bought ? std::vector<int>{c.after} : std::vector<int>{});
        EXPECT_EQ(recorder->calls,
                  c.bought ? std::vector<std::string>{fmt::format("SpendCoins {}", c.price)} : std::vector<std::string>{});
    }
    // The last case left a balance of 0, so this purchase is refused and it is the empty failure
    // action that gets tried.
    UserDataManager::TryToPurchaseSoft(1000, nullptr, nullptr);  // empty actions are fine
}

TEST_F(UserDataTest, AddCoinRaisesBeforeTheStoreIsWrittenEvenForZero) {
    saves->coins = 70;
    std::vector<std::pair<int, int>> raised;  // (event value, stored value at the time)
    // The handler reads the store at the moment of the event, which is how the order of event and
    // write becomes visible.
    const engine::Subscription sub =
        UserDataManager::OnUserCurrencyChangeEvent().Add([&](int v) { raised.emplace_back(v, saves->coins); });
    UserDataManager::AddCoin(0);
    UserDataManager::AddCoin(30);
    // Adding 0 still raises, with 70 on both sides. Adding 30 raises 100 while the store holds 70,
    // so listeners must take the balance from the event value and not from the save resource.
    EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{70, 70}, {100, 70}}));
    EXPECT_EQ(saves->coins, 100);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"CollectCoins 0", "CollectCoins 30"}));

    // A tampered or cloud balance near the limit stops there instead of wrapping negative.
    NewGame();
    // Five below the limit plus ten would pass it by five, so the sum has to be clamped before it
    // is stored in 32 bits.
    saves->coins = std::numeric_limits<std::int32_t>::max() - 5;
    UserDataManager::AddCoin(10);
    EXPECT_EQ(UserDataManager::CurrencyCount(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(UserDataTest, SelectionsAreCachedAndUnchangedValuesWriteNothing) {
    saves->game = EMiniGame::Run;
    EXPECT_EQ(UserDataManager::UserSelectedGame(), EMiniGame::Run);
    saves->game = EMiniGame::FutureTwist;  // the cache is the source of truth once filled
    EXPECT_EQ(UserDataManager::UserSelectedGame(), EMiniGame::Run);
    UserDataManager::SetUserSelectedGame(EMiniGame::Run);
    // The store holds FutureTwist by now, so a count of 0 shows that the new value is compared
    // with the cached Run and not with the stored one.
    EXPECT_EQ(saves->gameWrites, 0);
    UserDataManager::SetUserSelectedGame(EMiniGame::StackJump);
    EXPECT_EQ(saves->gameWrites, 1);
    EXPECT_EQ(saves->game, EMiniGame::StackJump);

    EXPECT_EQ(UserDataManager::UserSelectedCharacterId(), 1);
    UserDataManager::SetUserSelectedCharacterId(1);
    UserDataManager::SetUserSelectedCharacterId(4);
    // Two calls but one write: setting 1 over the cached 1 is dropped, setting 4 goes through.
    EXPECT_EQ(saves->characterWrites, 1);
    EXPECT_EQ(UserDataManager::UserSelectedCharacterId(), 4);
}

TEST_F(UserDataTest, UserIdentityAndAnonymousName) {
    // Asking for the identity before a user has been given is a programming error and throws; it
    // does not fall back to an anonymous id.
    EXPECT_THROW(UserDataManager::UserId(), std::logic_error);
    UserDataManager::Initialize(std::make_shared<OfflineUser>());
    EXPECT_EQ(UserDataManager::UserId(), "OfflineUser");
    EXPECT_EQ(UserDataManager::UserName(), "Anon");
    // A second Initialize replaces the user, so the name follows the latest one.
    UserDataManager::Initialize(std::make_shared<NamedUser>("Marisol"));
    EXPECT_EQ(UserDataManager::UserName(), "Marisol");
}

TEST_F(UserDataTest, NewBestScoreGoesToTheLeaderboardsOnlyWhenSignedIn) {
    engine::log::Capture log;
    // SetUp installs a score manager but no credential provider, which counts as not signed in:
    // the score is saved and logged, and no report goes out.
    PlayerData::SetNewHighScore(EMiniGame::Run, 40);
    EXPECT_EQ(saves->scores[EMiniGame::Run], 40);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(log.Count("[Score] New High Score for Run: 40", engine::log::Level::Info), 1u);

    saves->scores[EMiniGame::StackJump] = 7;
    PlayerDataLinks::SetCredentialProvider([] { return LoginProvider::Guest; });
    PlayerData::SetNewHighScore(EMiniGame::FutureTwist, 3);
    // The game's own report carries its score, 3, while SetBestScore carries the sum over the
    // games: Run 40, StackJump 7 and FutureTwist 3 make 50. The new score is therefore already
    // part of the sum when it is sent.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"SetNewHighScore FutureTwist 3", "SetBestScore 50"}));
}

TEST_F(UserDataTest, IncreaseBoughtEggsCountAddsOneInItsSlot) {
    saves->bought = {0, 2, 0, 0};
    PlayerData::IncreaseBoughtEggsCount(1);
    // The new count is the stored 2 plus one, and the other slots keep their zeros.
    EXPECT_EQ(saves->bought, (std::vector{0, 3, 0, 0}));
}

TEST_F(UserDataTest, PlayerDataBeforeStartUpIsALogicError) {
    // Replaces the App from SetUp with one whose PlayerData was given no save resource.
    NewGame(false);
    EXPECT_THROW(UserDataManager::CurrencyCount(), std::logic_error);
    EXPECT_THROW(PlayerData::GetEggStates(), std::logic_error);
    // Writing fails as loudly as reading, so coins added too early are not lost in silence.
    EXPECT_THROW(UserDataManager::AddCoin(1), std::logic_error);
}

TEST_F(UserDataTest, FreshPreferenceStoreDefaults) {
    using M = PlayerData;
    // The preference file is new in this test's directory, so each getter answers with its
    // default. The date's default is the first day of year 1, which the formatter pads to four
    // digits.
    EXPECT_TRUE(M::EnabledSound());
    EXPECT_TRUE(M::EnabledVibrations());
    EXPECT_FALSE(M::WasRateUsPopupShown());
    EXPECT_FALSE(M::WasAdExperiencePopupShown());
    EXPECT_EQ(M::AdExperiencePopupShownCounter(), 0);
    EXPECT_EQ(M::AppTrackingPermission(), EAppTrackingStatus::None);
    EXPECT_EQ(M::LastAdExperiencePopupShown(), sys_days{year{1} / January / 1});
    EXPECT_EQ(M::FormatUniversalSortable(M::LastAdExperiencePopupShown()), "0001-01-01 00:00:00Z");
}

TEST_F(UserDataTest, PreferencesAreStoredUnderTheirKeysInTheirForms) {
    using M = PlayerData;
    M::SetEnabledSound(false);
    M::SetWasAdExperiencePopupShown(true);
    M::SetAppTrackingPermission(EAppTrackingStatus::Deny);
    // The largest count a byte can hold, and so the highest one that comes back unchanged.
    M::SetAdExperiencePopupShownCounter(255);
    const sys_seconds shown = sys_days{year{2026} / December / 22} + hours{21} + minutes{5} + seconds{9};
    M::SetLastAdExperiencePopupShown(shown);
    // The raw keys are spelt out because they are what a stored file contains: a renamed key would
    // make saved settings read as defaults. Some differ from the method names. The -1 fallback
    // makes a missing key fail here.
    EXPECT_EQ(engine::Prefs::GetInt("EnabledSound", -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt("WasPersonaliseAdPopupShowed", -1), 1);
    EXPECT_EQ(engine::Prefs::GetInt("AllowAppTracking", -1), 2);
    EXPECT_EQ(engine::Prefs::GetString("LastAdExperiencePopupShowed"), "2026-12-22 21:05:09Z");
    EXPECT_EQ(M::LastAdExperiencePopupShown(), shown);
    EXPECT_EQ(M::AdExperiencePopupShownCounter(), 255);

    engine::Prefs::SetInt("EnabledVibrations", 2);  // only 1 is on
    EXPECT_FALSE(M::EnabledVibrations());
    engine::Prefs::SetInt("AdExperiencePopupShowedCounter", 300);  // a byte: 300 reads as 44
    EXPECT_EQ(M::AdExperiencePopupShownCounter(), 44);
}

TEST_F(UserDataTest, DateThatIsNotExactlyUniversalSortableIsAFormatError) {
    // Each text breaks one rule: empty, no final Z, a T for the space, a day that February lacks,
    // hour 24, a two-digit year, year 0, and a letter among the digits.
    for (const char* bad : {"", "2026-12-22 21:05:09", "2026-12-22T21:05:09Z", "2026-02-30 00:00:00Z", "2026-12-22 24:00:00Z",
                            "26-12-22 21:05:09Z", "0000-01-01 00:00:00Z", "2026-1a-22 21:05:09Z"}) {
        engine::Prefs::SetString("LastAdExperiencePopupShowed", bad);
        EXPECT_THROW(PlayerData::LastAdExperiencePopupShown(), std::invalid_argument) << bad;
    }
    // Year 10000 needs five digits, which the reader's form has no room for, so it is refused on
    // writing and no unreadable date gets stored.
    EXPECT_THROW(PlayerData::SetLastAdExperiencePopupShown(sys_days{year{10000} / 1 / 1}), std::out_of_range);
}

// ---- Migration of the older single-file layout ----------------------------------------------

class UserDataMigrationTest : public TempDataDir {
protected:
    // Returns equal records on each call, so tests save one and build another for the expected
    // values. The fields hold distinctive values, so that one that is dropped or swapped during
    // the split shows up.
    static UserSaveData OldRecord() {
        UserSaveData old("old-id");
        old.Version = 1234;
        old.CurrencyCount = 880;
        old.SelectedGame = EMiniGame::FutureTwist;
        old.SelectedCharacter = 5;
        old.HighScoresText = "Run:10";
        old.OpenedCharactersId = std::vector{1, 5, 9};
        old.BoughtInSlotEggsCount = std::vector{2, 0, 1, 0};
        // Only slot 1 has opening data, in step with the InProgress state at index 1 below: the
        // vectors are parallel, one entry per slot.
        old.EggOpeningData = std::vector<std::string>{"", "2 638712345678901234 57600 0", "", ""};
        old.EggStates = std::vector{EEggState::BuyEgg, EEggState::InProgress, EEggState::BuyEgg, EEggState::BuyEgg};
        return old;
    }
};

TEST_F(UserDataMigrationTest, SplitsTheOldRecordOnceAndLeavesItInPlace) {
    Files().SaveModel(OldRecord());
    engine::log::Capture log;
    UserDataMigration().RunMigration();
    EXPECT_EQ(log.Count("[Migration] Done!"), 1u);

    const auto currency = Files().GetModel<CurrencyData>();
    ASSERT_TRUE(currency);
    // The coin record takes over the old Version and coins, but not the old record's id.
    EXPECT_EQ(currency->Id, "");
    EXPECT_EQ(currency->Version, 1234);
    EXPECT_EQ(currency->CurrencyCount, 880);
    const auto progression = Files().GetModel<UserProgression>();
    ASSERT_TRUE(progression);
    EXPECT_EQ(progression->SelectedGame, EMiniGame::FutureTwist);
    EXPECT_EQ(progression->SelectedCharacter, 5);
    EXPECT_EQ(progression->OpenedCharactersId, OldRecord().OpenedCharactersId);
    EXPECT_EQ(progression->BoughtInSlotEggsCount, OldRecord().BoughtInSlotEggsCount);
    EXPECT_EQ(progression->EggOpeningData, OldRecord().EggOpeningData);
    EXPECT_EQ(progression->EggStates, OldRecord().EggStates);
    // The old record stays on disk, so its absence cannot be what stops a second run; the coin
    // record is what marks the work as done.
    EXPECT_TRUE(Files().ModelExist<UserSaveData>());

    log.Clear();
    UserDataMigration().RunMigration();
    EXPECT_EQ(log.Count("[Migration] Can't run migration"), 1u);
    EXPECT_EQ(log.Count("[Migration] Done!"), 0u);

    // And the save resource then loads the migrated player.
    PersistenceSavesResource resource;
    resource.Initialise();
    EXPECT_EQ(resource.CurrencyCount(), 880);
    EXPECT_EQ(resource.GetOpenedCharactersId(), (std::vector{1, 5, 9}));
}

TEST_F(UserDataMigrationTest, KeepsAProgressionThatAlreadyExistsAndSkipsWithoutAnOldRecord) {
    engine::log::Capture log;
    UserDataMigration().RunMigration();
    EXPECT_EQ(log.Count("[Migration] Can't run migration"), 1u);
    // Checked before anything is saved: a migration with nothing to do must not even create the
    // data directory.
    EXPECT_FALSE(std::filesystem::exists(AppData()));

    UserProgression current;
    current.SelectedCharacter = 2;
    Files().SaveModel(current);
    Files().SaveModel(OldRecord());
    UserDataMigration().RunMigration();
    // The existing choice of character 2 wins over the old record's 5, yet the coins still move
    // across, because the two halves are decided separately.
    EXPECT_EQ(Files().GetModel<UserProgression>()->SelectedCharacter, 2);
    EXPECT_EQ(Files().GetModel<CurrencyData>()->CurrencyCount, 880);
}

namespace {

// Writes through until `allowed` writes have landed, then loses every later one, as a process
// killed at that moment would.
class DiesAfterWrites final : public Utils::DataProvider::Local::ILocalDataWriter {
public:
    explicit DiesAfterWrites(int allowed) : _allowed(allowed) {}
    // Only WriteAllText is ever cut off; creating directories, deleting, moving and reading pass
    // straight through.
    void CreateDirectory(std::string_view p, Utils::DataProvider::Local::PathType t) override { _inner.CreateDirectory(p, t); }
    void Delete(std::string_view p, Utils::DataProvider::Local::PathType t) override { _inner.Delete(p, t); }
    bool FileExists(std::string_view p, Utils::DataProvider::Local::PathType t) override { return _inner.FileExists(p, t); }
    bool DirectoryExists(std::string_view p, Utils::DataProvider::Local::PathType t) override {
        return _inner.DirectoryExists(p, t);
    }
    void WriteAllText(std::string_view p, std::string_view text, Utils::DataProvider::Local::PathType t) override {
        // With 1 allowed, the first write sees 1 and lands, the second sees 0 and is dropped. No
        // exception is thrown, so the migration runs to its end believing that both writes worked.
        if (_allowed-- > 0) {
            _inner.WriteAllText(p, text, t);
        }
    }
    std::string ReadAllText(std::string_view p, Utils::DataProvider::Local::PathType t) override {
        return _inner.ReadAllText(p, t);
    }
    void Move(std::string_view a, std::string_view b, Utils::DataProvider::Local::PathType t) override { _inner.Move(a, b, t); }

private:
    EncryptedDataWriter _inner;
    int _allowed;
};

}  // namespace

// The coin record marks the migration as done; dying between the two writes must not leave the
// marker without the progression, or the next start would never migrate the characters.
TEST_F(UserDataMigrationTest, DyingBetweenTheTwoWritesIsFinishedByTheNextStart) {
    // Saved through the ordinary provider, so it uses up none of the allowed writes.
    Files().SaveModel(OldRecord());
    UserDataMigration(std::make_unique<LocalDataProvider>(std::make_unique<DiesAfterWrites>(1))).RunMigration();
    EXPECT_FALSE(Files().ModelExist<CurrencyData>());

    // The coin record is missing, so this run goes ahead. The progression from the first run is
    // already there and is kept, which leaves the coins to be written.
    UserDataMigration().RunMigration();
    ASSERT_TRUE(Files().ModelExist<UserProgression>());
    EXPECT_EQ(Files().GetModel<UserProgression>()->OpenedCharactersId, OldRecord().OpenedCharactersId);
    EXPECT_EQ(Files().GetModel<CurrencyData>()->CurrencyCount, 880);
}

TEST_F(UserDataMigrationTest, DamagedOldRecordIsLoggedAndLeftForSupport) {
    // A proper save first puts the file under its real name. The braces on the next line then
    // close the stream, so the damaged text is on disk before the migration reads it.
    Files().SaveModel(OldRecord());
    { std::ofstream(AppData("PlayerSavesResource.UserSaveData"), std::ios::trunc) << "garbage"; }
    engine::log::Capture log;
    UserDataMigration().RunMigration();
    EXPECT_EQ(
        log.Count("[Migration] PlayerSavesResource.UserSaveData cannot be read (Error decrypting: ", engine::log::Level::Error),
        1u);
    // Without a coin record the migration does not count as done, and the unreadable file is kept
    // as it was.
    EXPECT_FALSE(Files().ModelExist<CurrencyData>());
    EXPECT_TRUE(Files().ModelExist<UserSaveData>());
}
