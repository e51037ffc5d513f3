/*
 * Checks where a setting's value comes from and how it is read: command-line flags, then
 * environment variables, then the JSON file, then the caller's default. Settings is static, so the
 * fixture calls Reset() before and after each test. LoadFile writes a JSON text into a TempDir and
 * loads it, and EnvGuard restores the variables a test sets. Several tests also capture the log or
 * an exception's text to make sure that values do not appear there.
 */
#include "engine/storage/settings.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/env_guard.h"
#include "engine/storage/paths.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Settings;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetConsoleEnabled(false);
        Settings::Reset();
    }
    void TearDown() override {
        Settings::Reset();
        engine::log::SetConsoleEnabled(true);
    }
    void LoadFile(const std::string& json) {
        engine::WriteFileAtomic(dir / "settings.json", json);
        Settings::Load(dir / "settings.json");
    }
    engine::testing::TempDir dir;
    engine::testing::EnvGuard env;
};

// Each key drops one layer: "a" is set in three places and the flag wins, "b" lacks a flag, "c"
// has only an empty variable above the file, and "d" is set nowhere.
TEST_F(SettingsTest, FlagBeatsEnvironmentBeatsFileBeatsDefault) {
    LoadFile(R"({"a": "file", "b": "file", "c": "file"})");
    env.Set("POCKETTRIO_A", "env");
    env.Set("POCKETTRIO_B", "env");
    env.Set("POCKETTRIO_C", "");  // empty counts as unset
    const std::vector<std::string> flags = {"a=flag"};
    Settings::ApplyOverrides(flags);

    EXPECT_EQ(Settings::GetString("a", "default"), "flag");
    EXPECT_EQ(Settings::GetString("b", "default"), "env");
    EXPECT_EQ(Settings::GetString("c", "default"), "file");
    EXPECT_EQ(Settings::GetString("d", "default"), "default");
}

TEST_F(SettingsTest, IntegersReadFromNumbersOrText) {
    // Text that is wholly a number converts, so "42" gives 42. A fraction is not rounded, and
    // 99999999999 does not fit an int, so both give the fallback.
    LoadFile(R"({"port": 8787, "text": "42", "real": 1.5, "word": "ten", "huge": 99999999999, "neg": -3})");
    struct Case {
        const char* key;
        int expected;
    };
    for (const Case c : {Case{"port", 8787}, Case{"text", 42}, Case{"neg", -3}, Case{"real", -1}, Case{"word", -1},
                         Case{"huge", -1}, Case{"absent", -1}}) {
        EXPECT_EQ(Settings::GetInt(c.key, -1), c.expected) << c.key;
    }
    // Conversion also works the other way: a number in the file can be read as text.
    EXPECT_EQ(Settings::GetString("port"), "8787");
}

TEST_F(SettingsTest, EnvironmentNamesAreUpperSnakeCase) {
    struct Case {
        const char* key;
        const char* expected;
    };
    // A new word starts at a capital after a small letter or digit, and at the last capital of a
    // run when a small letter follows: httpURLPath splits into HTTP, URL, PATH. Dots and dashes
    // become underscores.
    for (const Case c : {Case{"serverUrl", "POCKETTRIO_SERVER_URL"},
                         Case{"leaderboardAllTimeId", "POCKETTRIO_LEADERBOARD_ALL_TIME_ID"},
                         Case{"saveKey", "POCKETTRIO_SAVE_KEY"}, Case{"httpURLPath", "POCKETTRIO_HTTP_URL_PATH"},
                         Case{"v2Key", "POCKETTRIO_V2_KEY"}, Case{"a.b-c", "POCKETTRIO_A_B_C"}}) {
        EXPECT_EQ(Settings::EnvName(c.key), c.expected);
    }
}

TEST_F(SettingsTest, DamagedOrMissingFileFallsBackWithoutLeakingValues) {
    const engine::log::Capture capture;
    // The second value lacks quotes, so the whole file fails to parse and even the well-formed
    // saveKey is not used. The word doubles as a marker: the last check looks for it in the
    // captured log.
    LoadFile(R"({"saveKey": "hunter2", "serverUrl": hunter2})");
    EXPECT_EQ(Settings::GetString("saveKey", "KEY"), "KEY");
    EXPECT_EQ(capture.Count("[Settings]", engine::log::Level::Error), 1u);

    Settings::Load(dir / "absent.json");
    EXPECT_EQ(Settings::GetString("serverUrl", "fallback"), "fallback");
    EXPECT_EQ(capture.Count("[Settings]", engine::log::Level::Warning), 1u);

    // This file parses, but "port" is not a number. The fallback is used, and the rejected text
    // must stay out of the log as well.
    LoadFile(R"({"saveKey": "hunter2", "port": "hunter2"})");
    EXPECT_EQ(Settings::GetInt("port", 1), 1);
    EXPECT_FALSE(capture.Contains("hunter2"));
}

TEST_F(SettingsTest, CommandLineSetsArePickedOutAndChecked) {
    // Only the two --set pairs matter here; the other arguments are passed over without an error.
    // The text splits at the first "=", so saveKey gets "a=b".
    const char* const argv[] = {"pockettrio", "--headless", "--set", "saveKey=a=b", "--frames", "3", "--set", "empty="};
    Settings::ParseArgs(8, argv);
    EXPECT_EQ(Settings::GetString("saveKey"), "a=b");
    // An empty value given by flag is a real value and hides the default, whereas an empty
    // environment variable counts as unset.
    EXPECT_EQ(Settings::GetString("empty", "default"), "");

    // One entry has no "=", the other has no key. The message must name the option but not repeat
    // the text, which could be a secret.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"secretvalue"}, {"=secretvalue"}}) {
        try {
            Settings::ApplyOverrides(bad);
            FAIL() << "malformed --set must throw";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).find("secretvalue"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("--set"), std::string::npos) << error.what();
        }
    }
    // The option comes last with no text after it. That must be an error, not a read past the end
    // of argv.
    const char* const dangling[] = {"pockettrio", "--set"};
    EXPECT_THROW(Settings::ParseArgs(2, dangling), std::invalid_argument);
}

TEST_F(SettingsTest, ShippedFileHoldsTheDeploymentKeysButNoSecret) {
    // A variable set on the machine running the tests would hide the file's value checked below.
    env.Set("POCKETTRIO_SERVER_URL", std::nullopt);
    engine::Paths::SetAssetsDirOverride(std::filesystem::path(PT_SOURCE_DIR) / "assets");
    const engine::log::Capture capture;
    for (const char* key : {"serverUrl", "cloudProjectId", "leaderboardAllTimeId", "adAppKey", "privacyPolicyUrl",
                            "termsOfUseUrl", "applicationId"}) {
        // No Load() call precedes this: after Reset() the first read loads settings.json from the
        // assets folder by itself.
        EXPECT_NE(Settings::GetString(key), "") << key;
    }
    EXPECT_EQ(Settings::GetString("serverUrl"), "http://127.0.0.1:8787");
    // Getting the caller's default shows that the shipped file has no saveKey entry.
    EXPECT_EQ(Settings::GetString("saveKey", "code default"), "code default");
    EXPECT_TRUE(capture.Lines().empty());
    engine::Paths::SetAssetsDirOverride(std::nullopt);
}

}  // namespace
