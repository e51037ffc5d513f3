/*
 * Runs the configuration manager against a scripted remote service and a temporary data folder,
 * and checks whether a record comes from the activated remote values, from its local copy or from
 * the built-in table. The fixture starts an engine app, installs the fake service and moves
 * virtual time by hand, so fetches, time-outs and late answers come in a fixed order on one
 * thread. Attempt runs a whole initialisation, while tests that act halfway through call
 * Initialise and Frame themselves. Restart drops what the manager holds in memory, but the files
 * and the state of the fake stay.
 */
#include "game/config/config_manager.h"
#include "game/config/embed_configs.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/save_test_support.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

using namespace ConfigData;
using namespace ConfigData::Remote;

namespace {

// A remote configuration service whose fetches succeed, fail, are canceled or hang as told.
// Fetched values become readable only once activated.
class FakeRemoteConfig final : public platform::cloud::IRemoteConfig {
public:
    // Fail and Cancel end the task at once in two different ways; Hang leaves it open until Answer
    // is called, which is how the tests reach the time-out.
    enum class Fetch { Succeed, Fail, Cancel, Hang };

    // What the next successful fetch or late answer will copy; a test edits it before the attempt
    // to change what arrives.
    std::map<std::string, std::string> server;
    std::deque<Fetch> next;  // one per fetch; Succeed when empty
    // Kept in the order the fetches were made, so Answer(0) completes the first one that hung.
    std::vector<engine::TaskSource<void>> hanging;
    // Gets one entry per fetch whatever its outcome, so its size is also the number of fetches.
    std::vector<std::chrono::milliseconds> fetchExpirations;
    int activations = 0;

    engine::Task<void> FetchAsync(std::chrono::milliseconds cacheExpiration) override {
        fetchExpirations.push_back(cacheExpiration);
        // The script is read before it is popped, and only when it has an entry, because front on
        // an empty deque is undefined.
        const Fetch outcome = next.empty() ? Fetch::Succeed : next.front();
        if (!next.empty()) {
            next.pop_front();
        }
        engine::TaskSource<void> source;
        switch (outcome) {
        case Fetch::Succeed:
            // Takes a copy, so later edits of server do not reach values already fetched. A
            // failed, canceled or hanging fetch leaves the earlier copy as it was.
            _fetched = server;
            source.SetResult();
            break;
        case Fetch::Fail: source.SetException(std::make_exception_ptr(std::runtime_error("server said no"))); break;
        case Fetch::Cancel: source.SetCanceled(); break;
        case Fetch::Hang: hanging.push_back(source); break;
        }
        return source.GetTask();
    }
    // Completes a hanging fetch with the server's values, as a late answer would.
    void Answer(std::size_t index) {
        // The values are those the server holds at the time of the answer, not at the time of the
        // fetch. The at call below throws if no fetch with that index has hung.
        _fetched = server;
        hanging.at(index).SetResult();
    }
    engine::Task<void> ActivateAsync() override {
        ++activations;
        // Replaces the whole set, so a key missing from the last fetch is gone afterwards, and
        // activating before any fetch leaves nothing to read.
        _active = _fetched;
        return engine::CompletedTask();
    }
    std::optional<std::string> GetString(std::string_view key) override {
        const auto it = _active.find(std::string(key));
        // An absent key gives nullopt, which keeps it apart from a key whose value is an empty
        // string.
        return it == _active.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    // Two maps keep fetching and activating apart: GetString reads only the second, so a manager
    // that forgot to activate would find no values.
    std::map<std::string, std::string> _fetched;
    std::map<std::string, std::string> _active;
};

// Reads in binary mode so that copies can be compared byte for byte. A file that cannot be opened
// gives an empty string, so the tests check that it exists first.
std::string ReadRaw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// File names of the local copies. The tests pick them by index, 0 for the run table, 1 for the
// stack table and 3 for the egg prices, so the order matters.
const char* const LocalCopies[] = {
    "ConfigData.Remote.Games.RunGameConfig",
    "ConfigData.Remote.Games.StackGameConfig",
    "ConfigData.Remote.Games.FutureTwistGameConfig",
    "ConfigData.Remote.EggPriceConfig",
    "ConfigData.Remote.EggUnlockConfig",
    "ConfigData.Remote.DefaultConfig",
};

}  // namespace

class ConfigManagerTest : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        app.emplace();  // binds the main thread; the records are its own
        remote = std::make_shared<FakeRemoteConfig>();
        // Most of these values differ from the built-in ones, so a number tells its source: speed
        // 7 against 5, price 42 against 500, slot price 5 against 1000. The stack and twist tables
        // are the built-in text itself, so their values alone do not show where they came from.
        remote->server = {
            {"RunGameConfig98",
             R"({"BaseSpeed":7,"BaseAcceleration":1,"Values":[{"SpeedMultiplier":2,"AccelerationMultiplier":1,)"
             R"("EnemySpawnChance":0.1,"Enemy2SpawnChance":0.1,"ItemChance":0.1,"PowerupChance":0.1,)"
             R"("PowerupDurationInSeconds":4,"IncrementDistance":10}]})"},
            {"StackGameConfigNew", std::string(EmbedConfigs::StackGameConfigText())},
            {"FutureTwistConfigNew", std::string(EmbedConfigs::FutureTwistGameConfigText())},
            {"EggPriceConfig", R"({"Values":[{"EggNumber":1,"Price":42}]})"},
            {"EggUnlockConfig", R"({"BronzeEggTimeInSeconds":1,"SilverEggTimeInSeconds":2,"GoldEggTimeInSeconds":3})"},
            {"DefaultConfig", R"({"SecondsOfReduceTheHatchTimeByAds":60,"SoftSlotPrice":5})"},
        };
        ConfigManager::SetRemoteConfig(remote);
    }
    void TearDown() override {
        app.reset();
        TempDataDir::TearDown();
    }

    // Runs frames of virtual time until the attempt ends; the fake completes on this thread.
    bool Attempt(int timeoutMs = 100, std::stop_token token = {}) {
        const engine::Task<bool> task = ConfigManager::Initialise(timeoutMs, token);
        // 600 frames are ten virtual seconds, far beyond the default time-out of 100 ms. The bound
        // keeps an attempt that never ends from hanging the test run.
        for (int frame = 0; frame < 600 && !task.IsDone(); ++frame) {
            Frame();
        }
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }
    void Frame() {
        // Time only moves here, and it keeps growing across Restart, so the length of a wait is a
        // number of frames and not real time.
        now += 1.0 / 60.0;
        engine::MainThread::RunPending(now);
    }
    // A later start of the game on the same files.
    void Restart() {
        app.reset();
        app.emplace();
        // Puts the fake back each time, so a test that is to stay offline has to pass nullptr
        // again after a restart.
        ConfigManager::SetRemoteConfig(remote);
    }

    std::optional<engine::App> app;
    std::shared_ptr<FakeRemoteConfig> remote;
    double now = 0;
};

TEST_F(ConfigManagerTest, SuccessfulFetchServesRemoteValuesAndLeavesLocalCopiesAlone) {
    EXPECT_TRUE(Attempt());
    EXPECT_EQ(remote->fetchExpirations, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds{0}});
    EXPECT_EQ(remote->activations, 1);
    EXPECT_TRUE(ConfigManager::IsInitialized());

    EXPECT_EQ(ConfigManager::RunGameConfig().BaseSpeed, 7);
    // The only row covers distances up to 10, yet it answers for 500: beyond the last row the last
    // one is used. The egg price below is clamped in the same way.
    EXPECT_EQ(ConfigManager::RunGameConfig().GetIncrementConfig(500).SpeedMultiplier, 2);
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(5), 42);
    EXPECT_EQ(ConfigManager::EggUnlockConfig().Get(EEggRarity::Gold), 3);
    EXPECT_EQ(ConfigManager::DefaultConfig().SoftSlotPrice, 5);
    EXPECT_EQ(ConfigManager::StackGameConfig().Values.size(), 6u);
    // Comparing addresses shows that the record is built once and the same object is handed out
    // again.
    EXPECT_EQ(&ConfigManager::RunGameConfig(), &ConfigManager::RunGameConfig());
    // Serving remote values must write nothing, so the data folder has not even been made.
    EXPECT_FALSE(std::filesystem::exists(AppData()));

    // Again after a success: true at once, no second fetch.
    const engine::Task<bool> again = ConfigManager::Initialise(100, {});
    ASSERT_TRUE(again.IsDone());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(remote->fetchExpirations.size(), 1u);
}

TEST_F(ConfigManagerTest, FailedAttemptsReturnFalseAndRecordsComeFromLocalCopies) {
    struct Case {
        const char* name;
        FakeRemoteConfig::Fetch fetch;
        bool stopBefore;
        bool stopDuring;
        bool result;
        bool timeoutLogged;
        std::size_t fetches;
    };
    // In the last row the token is stopped before the start: the attempt returns true without a
    // fetch, yet IsInitialized stays false. A true result therefore does not prove that remote
    // values are there. A stop during the wait is logged as a time-out, just like a real one.
    const Case cases[] = {
        {"fetch fails", FakeRemoteConfig::Fetch::Fail, false, false, false, false, 1},
        {"fetch canceled", FakeRemoteConfig::Fetch::Cancel, false, false, false, false, 1},
        {"fetch hangs past the time-out", FakeRemoteConfig::Fetch::Hang, false, false, false, true, 1},
        {"token stopped while waiting", FakeRemoteConfig::Fetch::Hang, false, true, false, true, 1},
        {"token stopped before", FakeRemoteConfig::Fetch::Succeed, true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The fake outlives the restart, so its counters are cleared by hand; otherwise the counts
        // of one case would run into the next.
        remote->fetchExpirations.clear();
        remote->activations = 0;
        remote->next = {c.fetch};
        std::stop_source stop;
        if (c.stopBefore) {
            stop.request_stop();
        }
        engine::log::Capture log;
        // With 60,000 ms only the stop can end the wait within the 60 or so frames run here, which
        // are about one second. The 100 ms of the other cases pass in a few frames.
        const engine::Task<bool> task = ConfigManager::Initialise(c.stopDuring ? 60'000 : 100, stop.get_token());
        // One frame gets the attempt under way, so that the stop below arrives while it is waiting
        // and not before it starts.
        Frame();
        if (c.stopDuring) {
            stop.request_stop();
        }
        for (int frame = 0; frame < 60 && !task.IsDone(); ++frame) {
            Frame();
        }
        ASSERT_TRUE(task.IsDone());
        EXPECT_EQ(task.Result(), c.result);
        EXPECT_EQ(log.Count("[Login][Config] Timeout!"), c.timeoutLogged ? 1u : 0u);
        EXPECT_EQ(remote->fetchExpirations.size(), c.fetches);
        EXPECT_EQ(remote->activations, 0);
        EXPECT_FALSE(ConfigManager::IsInitialized());
        // 500 is the first built-in price, where the server would have given 42.
        EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(0), 500);
    }
}

TEST_F(ConfigManagerTest, SecondAttemptAfterTimeOutWinsAndTheLateAnswerIsNotActivated) {
    remote->next = {FakeRemoteConfig::Fetch::Hang};
    engine::log::Capture log;
    EXPECT_FALSE(Attempt());
    // The answer fills the fetched values, but the attempt that asked for them is over, so nothing
    // may activate them.
    remote->Answer(0);  // the first fetch answers after its attempt gave up
    Frame();
    EXPECT_EQ(remote->activations, 0);
    EXPECT_FALSE(ConfigManager::IsInitialized());

    // The script is used up by now, so this fetch succeeds. No restart comes between the two
    // attempts: a failed one must not block the next, and the time-out count stays at 1.
    EXPECT_TRUE(Attempt());
    EXPECT_EQ(log.Count("[Login][Config] Timeout!"), 1u);
    EXPECT_EQ(remote->activations, 1);
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(0), 42);
}

TEST_F(ConfigManagerTest, OfflineStartMakesEachLocalCopyOnFirstUseAndKeepsIt) {
    ConfigManager::SetRemoteConfig(nullptr);
    EXPECT_FALSE(Attempt());
    EXPECT_EQ(ConfigManager::RunGameConfig().GetIncrementConfig(31).IncrementDistance, 60);
    EXPECT_TRUE(std::filesystem::is_regular_file(AppData(LocalCopies[0])));
    // Only the record that was asked for has a file so far, which shows that copies are made one
    // at a time on first use.
    EXPECT_FALSE(std::filesystem::exists(AppData(LocalCopies[1])));
    // This call and the next are made only for their side effect of writing the copy.
    ConfigManager::StackGameConfig();
    ConfigManager::FutureTwistConfig();
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(12), 10000);
    EXPECT_EQ(ConfigManager::EggUnlockConfig().Get(EEggRarity::Bronze), 28800);
    EXPECT_EQ(ConfigManager::DefaultConfig().SecondsOfReduceTheHatchTimeByAds, 3600);
    std::map<std::string, std::string> files;
    for (const char* name : LocalCopies) {
        ASSERT_TRUE(std::filesystem::is_regular_file(AppData(name))) << name;
        files[name] = ReadRaw(AppData(name));
    }

    // A copy written by an earlier version is read as it is, not replaced by today's table.
    Utils::DataProvider::Local::LocalDataProvider provider(std::make_unique<Utils::DataProvider::Local::EncryptedDataWriter>());
    // A price of 7 occurs neither in the built-in table nor on the server, so reading it back
    // proves that it came from the file.
    EggPriceConfig older;
    older.Values = {{.EggNumber = 1, .Price = 7}};
    provider.SaveModel(older);
    // The save above changed this file, so its stored bytes are taken again for the comparison at
    // the end.
    files[LocalCopies[3]] = ReadRaw(AppData(LocalCopies[3]));
    // Without a restart the price table read earlier would still be served from memory. No attempt
    // follows, so the record comes from the file although the fake is installed again.
    Restart();
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(3), 7);

    // With network the remote values win, and the copies stay as they were.
    Restart();
    EXPECT_TRUE(Attempt());
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(3), 42);
    EXPECT_EQ(ConfigManager::RunGameConfig().BaseSpeed, 7);
    for (const char* name : LocalCopies) {
        EXPECT_EQ(ReadRaw(AppData(name)), files[name]) << name;
    }
}

// The remote configuration is expected to hold complete tables; one that does not falls back to
// the local copy instead of reaching the games half-read.
TEST_F(ConfigManagerTest, MissingOrBrokenRemoteValueFallsBackToTheLocalCopy) {
    // Five of the six values are spoiled, each in its own way, and EggUnlockConfig is left whole
    // to show that one bad value does not affect another.
    remote->server.erase("EggPriceConfig");
    remote->server["RunGameConfig98"] = R"({"BaseSpeed":7,"Values":[]})";
    remote->server["DefaultConfig"] = R"({"SecondsOfReduceTheHatchTimeByAds":60,"SoftSlotPrice":"many"})";
    remote->server["FutureTwistConfigNew"] =
        R"({"BaseSpeed":9,"MaxSpeed":10,"PointsPerObstacle":1,"PowerupDuration":5,"CharacterSizeMultiplier":3,)"
        R"("Values":[{"Acceleration":0.01,"ZoneLength":50,"ObstacleSetMin":1,"ObstacleSetMax":5}]})";
    // Starts from a valid table and changes one field, so the refusal can only be due to that
    // field.
    nlohmann::json stack = nlohmann::json::parse(EmbedConfigs::StackGameConfigText());
    stack["Values"][4]["JumpBaseDurationMultiplier"] = 0;  // a jump of no time divides by zero
    remote->server["StackGameConfigNew"] = stack.dump();
    // The attempt still succeeds, because the values are checked when a record is first asked for.
    // That is why a capture opened after it sees all the errors.
    EXPECT_TRUE(Attempt());
    engine::log::Capture log;
    EXPECT_EQ(ConfigManager::EggPriceConfig().GetPrice(0), 500);
    EXPECT_EQ(ConfigManager::RunGameConfig().BaseSpeed, 5);
    EXPECT_EQ(ConfigManager::DefaultConfig().SoftSlotPrice, 1000);
    EXPECT_EQ(log.Count("[Config] Remote configuration has no value for EggPriceConfig; using the local copy",
                        engine::log::Level::Error),
              1u);
    EXPECT_EQ(log.Count("[Config] Remote value of RunGameConfig98 cannot be read (", engine::log::Level::Error), 1u);
    EXPECT_EQ(log.Count("\"SoftSlotPrice\" has the wrong type", engine::log::Level::Error), 1u);
    // The log separates two kinds of refusal: "cannot be read" for a value that does not parse
    // into its record, and "cannot be used" for one that parses but breaks a range rule.
    EXPECT_EQ(ConfigManager::FutureTwistConfig().BaseSpeed, 5) << "well-formed but out of range: local copy";
    EXPECT_EQ(log.Count("[Config] Remote value of FutureTwistConfigNew cannot be used (FutureTwistConfigNew: Values[0]."
                        "ObstacleSetMax",
                        engine::log::Level::Error),
              1u);
    EXPECT_EQ(ConfigManager::StackGameConfig().Values[4].JumpBaseDurationMultiplier, 0.6f);
    EXPECT_EQ(log.Count("[Config] Remote value of StackGameConfigNew cannot be used (StackGameConfigNew: Values[4]."
                        "JumpBaseDurationMultiplier: must be above 0",
                        engine::log::Level::Error),
              1u);
    EXPECT_EQ(ConfigManager::EggUnlockConfig().Get(EEggRarity::Gold), 3);
}

TEST_F(ConfigManagerTest, DamagedLocalCopyIsKeptAsideAndRemadeFromTheBuiltInTable) {
    ConfigManager::SetRemoteConfig(nullptr);
    // Called only to write the copy that is damaged below.
    ConfigManager::RunGameConfig();
    Restart();
    ConfigManager::SetRemoteConfig(nullptr);
    { std::ofstream(AppData(LocalCopies[0]), std::ios::trunc) << "not a record"; }
    engine::log::Capture log;
    EXPECT_EQ(ConfigManager::RunGameConfig().BaseSpeed, 5);
    EXPECT_EQ(log.Count("ConfigData.Remote.Games.RunGameConfig cannot be read (Error decrypting: ", engine::log::Level::Error),
              1u);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AppData())) {
        // The end of the name varies, so only the start is compared. The remade file does not
        // count, because it lacks the added suffix.
        aside += entry.path().filename().string().starts_with(std::string(LocalCopies[0]) + ".corrupt-") ? 1 : 0;
    }
    EXPECT_EQ(aside, 1);
}
