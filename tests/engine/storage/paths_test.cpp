/*
 * Checks how Paths picks the data, config and assets folders from overrides, environment variables
 * and a search on disk. The fixture points HOME at a temporary folder, and the tests change
 * variables through EnvGuard so that the process environment is put back afterwards. Overrides are
 * static state shared by the whole process, so TearDown clears them before the next test runs.
 */
#include "engine/storage/paths.h"

#include "engine/storage/env_guard.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

using engine::Paths;

class PathsTest : public ::testing::Test {
protected:
    // With HOME redirected, the default folders are created under the temporary home and not in
    // that of the user running the tests.
    void SetUp() override { env.Set("HOME", home.Path().string()); }
    void TearDown() override {
        Paths::SetDataDirOverride(std::nullopt);
        Paths::SetAssetsDirOverride(std::nullopt);
    }
    engine::testing::TempDir home;
    engine::testing::TempDir xdg;
    // Declared last and so destroyed first: HOME gets its old value back before the temporary
    // folders are deleted.
    engine::testing::EnvGuard env;
};

TEST_F(PathsTest, XdgFoldersFollowTheEnvironmentAndAreCreated) {
    struct Case {
        std::optional<std::string> data;
        std::optional<std::string> config;
        std::filesystem::path expectedData;
        std::filesystem::path expectedConfig;
    };
    // The first row has both variables unset, the second has absolute paths, and the third has a
    // relative path and an empty string. The last two values count as unset, so the third row
    // expects the same folders as the first.
    const Case cases[] = {
        {std::nullopt, std::nullopt, home / ".local/share/pockettrio", home / ".config/pockettrio"},
        {(xdg / "d").string(), (xdg / "c").string(), xdg / "d/pockettrio", xdg / "c/pockettrio"},
        {"relative/ignored", "", home / ".local/share/pockettrio", home / ".config/pockettrio"},
    };
    for (const Case& c : cases) {
        env.Set("XDG_DATA_HOME", c.data);
        env.Set("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(Paths::DataDir(), c.expectedData);
        EXPECT_EQ(Paths::ConfigDir(), c.expectedConfig);
        EXPECT_TRUE(std::filesystem::is_directory(c.expectedData));
        EXPECT_TRUE(std::filesystem::is_directory(c.expectedConfig));
    }
}

// An override is used exactly as given, with no "pockettrio" subfolder added, and it wins over
// XDG_DATA_HOME. Clearing it brings the environment's answer back.
TEST_F(PathsTest, DataDirOverrideMovesDataAndConfigTogether) {
    env.Set("XDG_DATA_HOME", (xdg / "d").string());
    const auto dir = xdg / "profile";
    Paths::SetDataDirOverride(dir);
    EXPECT_EQ(Paths::DataDir(), dir);
    EXPECT_EQ(Paths::ConfigDir(), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    Paths::SetDataDirOverride(std::nullopt);
    EXPECT_EQ(Paths::DataDir(), xdg / "d/pockettrio");
}

TEST_F(PathsTest, AssetsFolderPrefersFlagThenEnvironmentThenSearch) {
    env.Set("POCKETTRIO_ASSETS", std::nullopt);
    const auto searched = Paths::AssetsDir();
    EXPECT_TRUE(std::filesystem::is_regular_file(searched / "settings.json")) << searched;

    // This folder is never created, and neither is "flag-assets" below: an explicit choice is
    // returned without checking that it exists.
    env.Set("POCKETTRIO_ASSETS", (xdg / "env-assets").string());
    EXPECT_EQ(Paths::AssetsDir(), xdg / "env-assets");

    Paths::SetAssetsDirOverride(xdg / "flag-assets");
    EXPECT_EQ(Paths::AssetsDir(), xdg / "flag-assets");

    Paths::SetAssetsDirOverride(std::nullopt);
    env.Set("POCKETTRIO_ASSETS", std::nullopt);
    // Getting the first answer again shows that neither the flag nor the variable left anything
    // behind.
    EXPECT_EQ(Paths::AssetsDir(), searched);
}

// A program installed as <prefix>/bin/pockettrio reads <prefix>/share/pockettrio, even when the
// source tree it was built from is still there; a build folder anywhere falls back to that tree.
TEST_F(PathsTest, AssetsSearchPrefersTheInstalledFolderThenTheSourceTree) {
    const auto prefix = xdg / "usr";
    const auto installed = prefix / "share/pockettrio";
    const auto source = xdg / "src/assets";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(source);
    std::ofstream(source / "settings.json") << "{}";

    EXPECT_EQ(Paths::FindAssets(prefix / "bin", source), source);
    // An empty source path stands for no source tree, so with nothing installed there is no answer
    // at all.
    EXPECT_EQ(Paths::FindAssets(prefix / "bin", {}), std::nullopt);
    // The installed folder now exists but is still empty. It is settings.json that marks an assets
    // folder, so the source tree keeps winning until that file is written.
    std::filesystem::create_directories(installed);
    EXPECT_EQ(Paths::FindAssets(prefix / "bin", source), source) << "a folder without settings.json is not it";
    std::ofstream(installed / "settings.json") << "{}";
    EXPECT_EQ(Paths::FindAssets(prefix / "bin", source), installed);
    EXPECT_EQ(Paths::FindAssets(xdg / "elsewhere/build", source), source);
    EXPECT_TRUE(std::filesystem::is_regular_file(Paths::SourceAssetsDir() / "settings.json"));
}

}  // namespace
