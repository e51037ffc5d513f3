// The login sequence end to end: the real start-up scene, headless, against a real server behind
// the fault proxy.

#include "game/startup/startup_rig.h"

#include "game/saves/player_data.h"
#include "game/saves/player_data_state.h"
#include "game/saves/user_data_manager.h"
#include "game/scores/score_manager.h"
#include "game/startup/credential_manager.h"

#include <gtest/gtest.h>

namespace pt::testing {
namespace {

using engine::log::Level;
using PlayerSavesResource::PlayerData;
using PlayerSavesResource::UserDataManager;
using Kind = FaultProxy::Kind;

// Dereferences the current provider, so call it only after a start-up that has set one.
LoginProvider Provider() { return CredentialManager::UserCredentialProvider()->ProviderType(); }

TEST(LoginSequence, NoNetworkGoesStraightToTheLocalSave) {
    StartupRig rig;
    rig.Boot({}, /*offline=*/true);
    ASSERT_TRUE(rig.RunToMainScene());
    // One pass through the steps; a failed online attempt would show 33 and 66 a second time.
    EXPECT_EQ(rig.Progress(), (std::vector<int>{20, 33, 66, 100}));
    EXPECT_EQ(UserDataManager::UserId(), "OfflineUser");
    EXPECT_EQ(UserDataManager::UserName(), "Anon");
    EXPECT_EQ(Provider(), LoginProvider::None);
    EXPECT_EQ(rig.proxy.Hits("/"), 0) << "offline sends nothing";
    EXPECT_TRUE(rig.log.Contains("[Login][Database] Complete! Offline"));
    EXPECT_TRUE(std::filesystem::exists(rig.data / "data" / "AppData" / "PlayerSavesResource.CurrencyData"));
}

TEST(LoginSequence, ConfigurationTimingOutThreeTimesRerunsOffline) {
    StartupRig rig;
    // Each attempt runs into the rig's 1000 ms configuration limit, so the three together cost
    // about three seconds of real time before the offline pass begins.
    rig.proxy.Set("/v1/config", {.kind = Kind::Hang});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(rig.log.Count("[Login][Config] Timeout!", Level::Info), 3U);
    EXPECT_EQ(rig.log.Count("[Login][Config] Failed", Level::Error), 1U);
    // The online pass reaches 66 and fails; the bar then drops back to 33 for the offline pass,
    // which alone gets to 100.
    EXPECT_EQ(rig.Progress(), (std::vector<int>{20, 33, 66, 33, 66, 100}));
    EXPECT_EQ(Provider(), LoginProvider::None);
    // The offline pass starts from this rig's own empty data folder, hence no coins.
    EXPECT_EQ(PlayerSavesResource::SavesResource().CurrencyCount(), 0);
    rig.proxy.Clear();
}

TEST(LoginSequence, GuestAfterThePlatformSignInTimesOut) {
    StartupRig rig;
    // Only the first request hangs, so a second sign-in attempt would get through and end as
    // GamesService. Ending as Guest shows that one timeout is enough to move on.
    rig.proxy.Set("/v1/games/signin", {.kind = Kind::Hang, .times = 1});
    rig.Boot({"gamesAccountName=Alba"});
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(rig.log.Count("[Login][Auth][Platform] Timeout!", Level::Error), 1U);
    EXPECT_EQ(Provider(), LoginProvider::Guest);
    // A guest has a provider and an id of its own, yet does not count as logged in; code that
    // needs to know whether the player is online can't rely on this flag alone.
    EXPECT_FALSE(CredentialManager::UserCredentialProvider()->IsLoggedIn());
    EXPECT_NE(UserDataManager::UserId(), "OfflineUser");
    rig.proxy.Clear();
}

// With no platform account configured (the default) there is nothing to ask, so nothing fails; a
// configured account the service refuses still says so.
TEST(LoginSequence, ThePlatformSignInFailsOnlyForAConfiguredAccount) {
    struct Case {
        const char* account;
        std::size_t failures;
    };
    // Both cases face the same 503. With an empty account the request count must be 0, which
    // proves the step was skipped rather than its failure kept quiet.
    for (const Case c : {Case{"", 0U}, Case{"Alba", 1U}}) {
        SCOPED_TRACE(c.account[0] ? "configured account" : "no account");
        StartupRig rig;
        rig.proxy.Set("/v1/games/signin", {.kind = Kind::Status, .status = 503});
        rig.Boot({std::string("gamesAccountName=") + c.account});
        ASSERT_TRUE(rig.RunToMainScene());
        EXPECT_EQ(rig.log.Count("[Login][Auth] Authenticate failed!", Level::Error), c.failures);
        EXPECT_EQ(rig.proxy.Hits("/v1/games/signin"), c.failures > 0 ? 1 : 0);
        EXPECT_EQ(Provider(), LoginProvider::Guest);
        rig.proxy.Clear();
    }
}

// The cloud read succeeds and the scores step after it fails, so the sequence has already accepted
// a cloud record when it must fall back. The two records are given different amounts, 40 locally
// and 99 in the cloud, to tell which one ends up active.
TEST(LoginSequence, ScoresFailingThreeTimesMakeTheLocalSaveActive) {
    StartupRig rig;
    rig.Boot();  // a first start leaves a cloud record for this guest
    ASSERT_TRUE(rig.RunToMainScene());
    UserDataManager::AddCoin(40);
    const std::string guest = UserDataManager::UserId();
    rig.Quit();
    // Confirms that quitting pushed the coins to the cloud; -1 would mean the field is absent.
    ASSERT_EQ(rig.Tree("Users/" + guest).value("CurrencyCount", -1), 40);

    // Written while no app is running, so the local save can't pick up the 99 before the second
    // start.
    rig.PutTree("Users/" + guest, {{"Id", guest}, {"Version", 9'000'000'000'000}, {"CurrencyCount", 99}});
    rig.proxy.Set("/v1/tree/Scores", {.kind = Kind::Status, .status = 503});
    // The capture spans both starts; clearing it makes the counts below belong to the second one.
    rig.log.Clear();
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(rig.log.Count("[Login][Database] Provider Guest Complete!"), 1U);
    EXPECT_EQ(rig.log.Count("[Login][Leaderboard] IsFaulted", Level::Error), 3U);
    EXPECT_EQ(rig.log.Count("[Login][Leaderboard] Failed", Level::Error), 1U);
    EXPECT_EQ(Provider(), LoginProvider::None);
    EXPECT_EQ(PlayerSavesResource::SavesResource().CurrencyCount(), 40) << "the local record, not the cloud's 99";
}

TEST(LoginSequence, ThreeCloudReadTimeOutsFailTheDatabaseStep) {
    StartupRig rig;
    // Only the user records hang. Sign-in and configuration still answer, so the failure falls in
    // the database step.
    rig.proxy.Set("/v1/tree/Users", {.kind = Kind::Hang});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(rig.log.Count("[Login][Database] TimeOut!", Level::Error), 3U);
    EXPECT_EQ(rig.log.Count("[Login][Database] Failed", Level::Error), 1U);
    EXPECT_EQ(Provider(), LoginProvider::None);
    rig.proxy.Clear();
}

// Here the server answers, but `Version` is text where the client needs a number. The read has to
// end as a logged failure and an offline start, with none of the record applied: the coins stay 0,
// not 5.
TEST(LoginSequence, ACloudRecordOfTheWrongShapeIsAFailedRead) {
    StartupRig rig;
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const std::string guest = UserDataManager::UserId();
    rig.Quit();
    // The server's rules keep players from writing this, but an operator's hand may not.
    rig.PutTree("Users/" + guest, {{"Id", guest}, {"Version", "yesterday"}, {"CurrencyCount", 5}});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    // Logged once, unlike the cloud read timeouts, which are logged for each of three attempts.
    EXPECT_EQ(rig.log.Count("[AggregateException][Database]", Level::Error), 1U);
    EXPECT_EQ(Provider(), LoginProvider::None);
    EXPECT_EQ(PlayerSavesResource::SavesResource().CurrencyCount(), 0);
}

TEST(LoginSequence, AFailedServerTimeReadFailsTheScoreAttempt) {
    StartupRig rig;
    // The score tables themselves are reachable. The attempt fails because it depends on the
    // server time, and a read that fails shows up as a value below zero.
    rig.proxy.Set("/v1/tree/ServerTime", {.kind = Kind::Drop});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(rig.log.Count("[Login][Leaderboard] Server time can't be less than zero!", Level::Error), 3U);
    EXPECT_EQ(Provider(), LoginProvider::None);
}

TEST(LoginSequence, APlatformPlayerStartsOnAnEmptyAllTimeBoardAndReportsTheSum) {
    StartupRig rig;
    rig.Boot({"gamesAccountName=Bruno"});
    ASSERT_TRUE(rig.RunToMainScene());
    EXPECT_EQ(Provider(), LoginProvider::GamesService);
    // A player's first start finds no all-time entries and must still complete the step, not treat
    // the empty board as an error.
    EXPECT_TRUE(rig.log.Contains("[Login][Leaderboard][All-time]  Count 0"));
    EXPECT_EQ(rig.log.Count("[Login][Leaderboard] Complete!"), 1U);
    EXPECT_EQ(UserDataManager::UserName(), "Bruno");

    // A new best is reported as the all-time sum; the next start shows it on the board, named.
    PlayerData::SetNewHighScore(EMiniGame::Run, 50);
    // The report is sent in the background, so wait for its success line before quitting. With Run
    // as the only game played, the all-time sum equals its best, 50.
    ASSERT_TRUE(
        rig.app->RunUntil([&] { return rig.log.Contains("[Leaderboard] Best Score 50 Reported with Success: true"); }, 600));
    rig.Quit();
    rig.Boot({"gamesAccountName=Bruno"});
    ASSERT_TRUE(rig.RunToMainScene());
    const auto board = ScoreManager::GetAlltimeLeaderboard(30);
    ASSERT_EQ(board.size(), 1U);
    EXPECT_EQ(board[0].UserName(), "Bruno");
    EXPECT_EQ(board[0].ScoreCount(), 50);
    // `EMiniGame::None` asks for the all-time entry instead of one game's.
    EXPECT_EQ(ScoreManager::GetCurrentUserScore(EMiniGame::None)->Rank(), 1);
}

TEST(LoginSequence, TheSamePlayerComesBackAfterARestart) {
    for (const char* account : {"", "Carmen"}) {
        SCOPED_TRACE(account[0] ? "platform account" : "guest");
        StartupRig rig;
        // The same settings are used for both starts, and the rig keeps its data folder between
        // them; the guest's identity has nothing else on this side to come back from.
        const std::vector<std::string> settings = {std::string("gamesAccountName=") + account};
        rig.Boot(settings);
        ASSERT_TRUE(rig.RunToMainScene());
        const std::string id = UserDataManager::UserId();
        UserDataManager::AddCoin(25);
        rig.Quit();
        rig.Boot(settings);
        ASSERT_TRUE(rig.RunToMainScene());
        EXPECT_EQ(UserDataManager::UserId(), id);
        EXPECT_EQ(UserDataManager::CurrencyCount(), 25);
        // Rules out the offline fallback, which could also have shown the 25 coins from the local
        // save.
        EXPECT_NE(Provider(), LoginProvider::None);
    }
}

TEST(LoginSequence, AScoreSetBeforeQuittingReachesTheServer) {
    StartupRig rig;
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const std::string guest = UserDataManager::UserId();
    PlayerData::SetNewHighScore(EMiniGame::Run, 700);
    // Quitting must hold the process until the delayed write is through; leaving at once would
    // lose the score.
    rig.proxy.Set("/v1/tree/Scores", {.kind = Kind::Delay, .delayMs = 300});  // slow, but within the 2 s
    rig.Quit();
    // Tree asks the server directly, not through the proxy, so it sees what was really stored and
    // the delay doesn't touch it.
    const nlohmann::json entry = rig.Tree("Scores/Run/" + guest);
    EXPECT_EQ(entry.value("ScoreCount", 0), 700);
    EXPECT_EQ(entry.value("Id", ""), guest);
}

TEST(LoginSequence, AScoreThatCouldNotBeSentAtQuitIsSentOnTheNextStart) {
    StartupRig rig;
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const std::string guest = UserDataManager::UserId();
    PlayerData::SetNewHighScore(EMiniGame::FutureTwist, 321);
    // Only PUT hangs. Reads of the scores still work, so the stuck write is the one fault in play.
    rig.proxy.Set("/v1/tree/Scores", {.kind = Kind::Hang, .method = "PUT"});
    rig.Quit();  // gives up after 2 s
    EXPECT_TRUE(rig.log.Contains("still pending after 2 s"));
    // Null means the server holds nothing at this path, so the score found after the next start
    // can only have come from the resend.
    EXPECT_TRUE(rig.Tree("Scores/FutureTwist/" + guest).is_null());
    rig.proxy.Clear();

    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    // Reaching the main scene doesn't mean the resend has finished, so wait for pending writes
    // before reading the tree.
    ASSERT_TRUE(CloudServices::Client()->WaitForWrites(std::chrono::seconds(5)));
    EXPECT_EQ(rig.Tree("Scores/FutureTwist/" + guest).value("ScoreCount", 0), 321);
}

TEST(LoginSequence, WeeklyTablesKeepOnlyThisPeriodsEntries) {
    StartupRig rig;
    // The period began an hour ago. The two entries sit on either side of its edge: one
    // millisecond before is dropped, while exactly on it is kept, so the start is inclusive.
    const std::int64_t periodStart = PlayerSavesResource::NowUnixMilliseconds() - 3'600'000;
    // Set before the boot, because the client reads the period's start during its scores step.
    rig.PutTree("ServerTime", periodStart);
    rig.PutTree("Scores/Run/old", {{"Id", "old"}, {"ScoreCount", 900}, {"Name", "Last week"}, {"TimeStamp", periodStart - 1}});
    rig.PutTree("Scores/Run/new", {{"Id", "new"}, {"ScoreCount", 300}, {"Name", "This week"}, {"TimeStamp", periodStart}});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const auto rows = ScoreManager::GetMiniGameLeaderboard(EMiniGame::Run, 50);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].Id, "new");
    EXPECT_EQ(rows[0].Rank(), 1);
}

// The weekly tables hold a game's 50 best; a player below them still finds their own score on
// their row (ranked "--", past 50), not a blank one.
TEST(LoginSequence, APlayersOwnWeeklyEntryBelowTheBestFiftyIsLoaded) {
    // The first start exists only to learn the guest's id, which the entry below has to carry.
    StartupRig rig;
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const std::string guest = UserDataManager::UserId();
    rig.Quit();
    const std::int64_t now = PlayerSavesResource::NowUnixMilliseconds();
    // Fills the table with scores from 10000 up, all above the guest's 612, which pushes the guest
    // to 51st place.
    for (int i = 0; i < ScoreManager::MaxRank; ++i) {
        const std::string id = "seed-" + std::to_string(i);
        rig.PutTree("Scores/Run/" + id, {{"Id", id}, {"ScoreCount", 10000 + i}, {"Name", "Seed"}, {"TimeStamp", now}});
    }
    rig.PutTree("Scores/Run/" + guest, {{"Id", guest}, {"ScoreCount", 612}, {"Name", "Old name"}, {"TimeStamp", now}});
    rig.Boot();
    ASSERT_TRUE(rig.RunToMainScene());
    const std::optional<UserScoreData> own = ScoreManager::GetCurrentUserScore(EMiniGame::Run);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->ScoreCount(), 612);
    // A rank of 0 stands for no place in the table; the score is still loaded.
    EXPECT_EQ(own->Rank(), 0) << "51st";
    // The row takes the player's current name, not the "Old name" stored with the entry.
    EXPECT_EQ(own->UserName(), UserDataManager::UserName());
    EXPECT_EQ(ScoreManager::GetMiniGameLeaderboard(EMiniGame::Run, 50).size(), 50U);
    EXPECT_FALSE(ScoreManager::GetCurrentUserScore(EMiniGame::StackJump).has_value()) << "no entry there";
}

TEST(LoginSequence, OnlyPlatformPlayersLocalWeeklyBestsAreMerged) {
    for (const bool platform : {false, true}) {
        SCOPED_TRACE(platform ? "platform" : "guest");
        StartupRig rig;
        const std::vector<std::string> settings = {platform ? "gamesAccountName=Dora" : "gamesAccountName="};
        // Offline, the best score goes to the local save alone, so the online start that follows
        // finds nothing for this player on the server.
        rig.Boot(settings, /*offline=*/true);  // a best score made offline
        ASSERT_TRUE(rig.RunToMainScene());
        PlayerData::SetNewHighScore(EMiniGame::StackJump, 120);
        rig.Quit();
        rig.Boot(settings);
        ASSERT_TRUE(rig.RunToMainScene());
        // One expectation for both rounds: the local 120 becomes the weekly entry for the platform
        // player, and the guest has no entry at all.
        EXPECT_EQ(ScoreManager::GetCurrentUserScore(EMiniGame::StackJump).has_value(), platform);
    }
}

}  // namespace
}  // namespace pt::testing
