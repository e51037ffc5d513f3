/*
 * Checks that InstallStorage carries an App's command line options through to the folders,
 * settings and preferences. Each test gets a temporary folder holding a settings.json, builds an
 * App from Options(), installs storage and reads the result back through the static Paths,
 * Settings and Prefs calls. That state outlives the App, so the fixture closes or resets it after
 * each test, before the folder is deleted.
 */
#include "engine/app/storage_setup.h"

#include "engine/core/app.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/storage/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class StorageSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("pt-storage-setup-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "assets");
        std::ofstream(dir / "assets" / "settings.json") << R"({"serverUrl": "http://file", "leaderboardAllTimeId": "lb"})";
    }
    void TearDown() override {
        Prefs::Close();
        Paths::SetDataDirOverride(std::nullopt);
        Paths::SetAssetsDirOverride(std::nullopt);
        Settings::Reset();
        fs::remove_all(dir);
    }
    AppOptions Options() const {
        return AppOptions{.headless = true, .dataDir = dir / "data", .assetsDir = dir / "assets", .settings = {"serverUrl=http://flag"}};
    }

    fs::path dir;
};

TEST_F(StorageSetupTest, FoldersAndSettingsFollowTheCommandLine) {
    App app(Options());
    InstallStorage(app);
    EXPECT_EQ(Paths::DataDir(), dir / "data");
    EXPECT_EQ(Prefs::FilePath(), dir / "data" / "prefs.json");
    EXPECT_EQ(Settings::GetString("serverUrl"), "http://flag") << "--set wins over settings.json";
    EXPECT_EQ(Settings::GetString("leaderboardAllTimeId"), "lb");
}

TEST_F(StorageSetupTest, APreferenceSetDuringAFrameIsOnDiskAfterIt) {
    {
        App app(Options());
        InstallStorage(app);
        app.Frame();
        Prefs::SetInt("Sound", 0);
        app.Frame();
        ASSERT_TRUE(fs::exists(dir / "data" / "prefs.json"));
        // The accented letters also check that text outside ASCII survives being written and read
        // back.
        Prefs::SetString("Name", "Ñandú");
        app.Quit();  // the last save happens on the way out
        EXPECT_EQ(app.Run(), 0);
    }
    // InstallStorage is not called for this App; the test opens the file itself. The fallback of 1
    // differs from the saved 0, so a lost value cannot pass.
    const App restarted(Options());  // a fresh store, which reads the file afresh
    Prefs::Open(dir / "data" / "prefs.json");
    EXPECT_EQ(Prefs::GetInt("Sound", 1), 0);
    EXPECT_EQ(Prefs::GetString("Name"), "Ñandú");
}

TEST_F(StorageSetupTest, MalformedSetIsRefusedWithoutItsValue) {
    AppOptions options = Options();
    options.settings = {"secret-without-equals"};
    App app(options);
    try {
        InstallStorage(app);
        FAIL() << "a --set entry without '=' must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("--set"), std::string::npos);
        // Without '=' there is no telling key from value, so no part of the entry may be echoed.
        EXPECT_EQ(std::string(e.what()).find("secret-without-equals"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
