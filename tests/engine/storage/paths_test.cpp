#include "engine/storage/paths.h"

#include "engine/storage/env_guard.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::Paths;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { env.Set("HOME", home.Path().string()); }
    void TearDown() override {
        Paths::SetDataDirOverride(std::nullopt);
        Paths::SetAssetsDirOverride(std::nullopt);
    }
    engine::testing::TempDir home;
    engine::testing::TempDir xdg;
    engine::testing::EnvGuard env;
};

TEST_F(PathsTest, XdgFoldersFollowTheEnvironmentAndAreCreated) {
    struct Case {
        std::optional<std::string> data;
        std::optional<std::string> config;
        std::filesystem::path expectedData;
        std::filesystem::path expectedConfig;
    };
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

    env.Set("POCKETTRIO_ASSETS", (xdg / "env-assets").string());
    EXPECT_EQ(Paths::AssetsDir(), xdg / "env-assets");

    Paths::SetAssetsDirOverride(xdg / "flag-assets");
    EXPECT_EQ(Paths::AssetsDir(), xdg / "flag-assets");

    Paths::SetAssetsDirOverride(std::nullopt);
    env.Set("POCKETTRIO_ASSETS", std::nullopt);
    EXPECT_EQ(Paths::AssetsDir(), searched);
}

}  // namespace
