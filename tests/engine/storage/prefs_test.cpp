/*
 * Tests the Prefs store through its life cycle: open a file, change values, save, close, and open
 * again to see what reached the disk. Prefs is static, so the fixture opens it on a file in a
 * TempDir before each test and closes it afterwards. Damaged files, foreign value kinds and
 * failing writes are covered too, with log captures counting what gets reported.
 */
#include "engine/storage/prefs.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace {

using engine::Prefs;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetConsoleEnabled(false);
        Prefs::Open(file);
    }
    void TearDown() override {
        // Close() may still write pending changes, so it has to run while the temporary folder
        // exists; members are destroyed only after TearDown.
        Prefs::Close();
        engine::Paths::SetDataDirOverride(std::nullopt);
        engine::log::SetConsoleEnabled(true);
    }
    // Stands in for ending and starting the program: values read after it come from the file, not
    // from memory.
    void Restart() {
        Prefs::Close();
        Prefs::Open(file);
    }
    engine::App app{engine::AppOptions{.headless = true}};
    engine::testing::TempDir dir;
    // Initialised from dir, so it must stay declared below it.
    const std::filesystem::path file = dir / "prefs.json";
};

// A key holds one value of one kind. Reading it as the other kind gives the fallback without
// converting, and setting it as the other kind replaces the old value.
TEST_F(PrefsTest, IntsAndStringsAreSeparateKinds) {
    Prefs::SetInt("count", 3);
    Prefs::SetString("name", "Ana");

    EXPECT_EQ(Prefs::GetInt("count", -1), 3);
    EXPECT_EQ(Prefs::GetString("count", "none"), "none");
    EXPECT_EQ(Prefs::GetString("name", "none"), "Ana");
    EXPECT_EQ(Prefs::GetInt("name", -1), -1);
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    EXPECT_TRUE(Prefs::HasKey("count"));
    EXPECT_FALSE(Prefs::HasKey("missing"));

    Prefs::SetString("count", "now text");
    EXPECT_EQ(Prefs::GetInt("count", -1), -1);
    EXPECT_EQ(Prefs::GetString("count"), "now text");

    Prefs::DeleteKey("count");
    EXPECT_FALSE(Prefs::HasKey("count"));
    EXPECT_TRUE(Prefs::HasKey("name"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("name"));
}

TEST_F(PrefsTest, ValuesSurviveARestart) {
    Prefs::SetInt("RunTutorialPassed", 1);
    Prefs::SetInt("lowest", std::numeric_limits<int>::min());
    Prefs::SetString("date", "2026-12-22");
    Prefs::SetString("accented", "canción");
    ASSERT_TRUE(Prefs::Save());
    Restart();

    EXPECT_EQ(Prefs::GetInt("RunTutorialPassed"), 1);
    EXPECT_EQ(Prefs::GetInt("lowest"), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::GetString("date"), "2026-12-22");
    EXPECT_EQ(Prefs::GetString("accented"), "canción");

    Prefs::DeleteKey("date");
    Restart();  // Close() writes pending changes
    EXPECT_FALSE(Prefs::HasKey("date"));
    EXPECT_TRUE(Prefs::HasKey("accented"));
}

TEST_F(PrefsTest, SaveWritesOnlyWhenSomethingChanged) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    // With the file removed, its presence after the next Save() tells whether that call wrote
    // anything.
    std::filesystem::remove(file);

    Prefs::SetInt("a", 1);  // same value: nothing to write
    // Having nothing to write counts as success, so the result is true although no file appears.
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(std::filesystem::exists(file));

    Prefs::SetInt("a", 2);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    // In order: an object cut short, an array, an empty file, a bare string, and bytes that are
    // not valid UTF-8. The array and the string are valid JSON, but the top level has to be an
    // object.
    const std::string damaged[] = {"{\"a\": 1", "[1, 2]", "", "\"text\"", std::string("\xff\xfe{", 3)};
    for (const std::string& bytes : damaged) {
        // The previous round left the store open. Closing it first keeps a later Close() from
        // writing over the damaged bytes.
        Prefs::Close();
        engine::WriteFileAtomic(file, bytes);
        const engine::log::Capture capture;

        Prefs::Open(file);

        EXPECT_EQ(capture.Count("[Prefs]", engine::log::Level::Error), 1u) << bytes;
        EXPECT_FALSE(Prefs::HasKey("a"));
        // The same name is used in each round, so a newer damaged file replaces the one set aside
        // before it.
        EXPECT_EQ(engine::ReadFile(dir / "prefs.json.corrupt"), bytes);
        Prefs::SetInt("a", 5);
        EXPECT_TRUE(Prefs::Save());
        Restart();
        EXPECT_EQ(Prefs::GetInt("a"), 5);
    }
}

TEST_F(PrefsTest, EntriesOfOtherKindsAreIgnored) {
    Prefs::Close();
    // Only "i" and "s" fit the two supported kinds. 99999999999 is a whole number but exceeds the
    // int range, so it is dropped and not truncated. The unsupported entries do not make the file
    // count as damaged.
    engine::WriteFileAtomic(file, R"({"i": 4, "s": "x", "f": 1.5, "b": true, "n": null, "big": 99999999999, "o": {}})");
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("i"), 4);
    EXPECT_EQ(Prefs::GetString("s"), "x");
    for (const char* key : {"f", "b", "n", "big", "o"}) {
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
    }
}

TEST_F(PrefsTest, FailedSaveKeepsOldFileAndRetries) {
    Prefs::SetInt("coins", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("coins", 2);
    {
        // Both saves in this block fail, yet one error line is expected, so repeated attempts do
        // not flood the log.
        const engine::ScopedWriteFault fault(engine::WriteStage::Write);
        const engine::log::Capture capture;
        EXPECT_FALSE(Prefs::Save());
        EXPECT_FALSE(Prefs::Save());
        EXPECT_EQ(capture.Count("[Prefs] Save failed", engine::log::Level::Error), 1u) << "a failing disk is reported once";
    }
    EXPECT_NE(engine::ReadFile(file)->find("\"coins\": 1"), std::string::npos) << "the old file stays whole";
    // Nothing was set since the failure, so this write shows that the failed saves kept the change
    // pending.
    EXPECT_TRUE(Prefs::Save());
    Restart();
    EXPECT_EQ(Prefs::GetInt("coins"), 2);
}

// A string that JSON cannot hold as it stands must not cost the other values. The test asks only
// that the key survives, not what its text becomes.
TEST_F(PrefsTest, InvalidUtf8DoesNotBlockSaving) {
    Prefs::SetString("bad", std::string("a\xff", 2));
    Prefs::SetInt("good", 9);
    EXPECT_TRUE(Prefs::Save());
    Restart();
    EXPECT_EQ(Prefs::GetInt("good"), 9);
    EXPECT_TRUE(Prefs::HasKey("bad"));
}

TEST_F(PrefsTest, DefaultFileLivesInConfigFolder) {
    Prefs::Close();
    engine::Paths::SetDataDirOverride(dir / "profile");
    // No Open() call comes before this: the first use opens the default file, which is why the
    // override has to be set earlier.
    Prefs::SetInt("x", 1);
    EXPECT_EQ(Prefs::FilePath(), dir / "profile" / "prefs.json");
    Prefs::Close();
    EXPECT_TRUE(std::filesystem::exists(dir / "profile" / "prefs.json"));
}

}  // namespace
