#include "engine/storage/resources.h"

#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using engine::JsonAsset;
using engine::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Paths::SetAssetsDirOverride(assets.Path()); }
    void TearDown() override { engine::Paths::SetAssetsDirOverride(std::nullopt); }
    engine::testing::TempDir assets;
};

TEST_F(ResourcesTest, JsonAssetKeepsAuthoredKeyOrder) {
    engine::WriteFileAtomic(assets / "CharactersData/Common.json", R"({"zeta": 1, "alpha": [2, 3], "mid": "x"})");
    const JsonAsset asset = Resources::LoadJson("CharactersData/Common");
    ASSERT_TRUE(asset.Found()) << asset.error;
    std::vector<std::string> keys;
    for (const auto& [key, value] : asset.value.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(asset.value["alpha"][1], 3);
}

TEST_F(ResourcesTest, MissingAssetIsToldApartFromABrokenOne) {
    engine::WriteFileAtomic(assets / "Broken.json", R"({"a": )");
    engine::WriteFileAtomic(assets / "Empty.json", "");
    std::filesystem::create_directories(assets / "Folder.json");

    EXPECT_TRUE(Resources::LoadJson("Absent").NotFound());
    EXPECT_TRUE(Resources::LoadJson("NoFolder/Absent").NotFound());
    for (const char* path : {"Broken", "Empty", "Folder"}) {
        const JsonAsset asset = Resources::LoadJson(path);
        EXPECT_TRUE(asset.Failed()) << path;
        EXPECT_NE(asset.error.find(path), std::string::npos) << asset.error;
    }
}

TEST_F(ResourcesTest, PathsThatLeaveTheAssetsFolderAreRefused) {
    engine::WriteFileAtomic(assets.Path().parent_path() / "outside.json", "{}");
    for (const char* path : {"", "../outside", "a/../../outside", "/etc/passwd"}) {
        EXPECT_TRUE(Resources::LoadJson(path).Failed()) << path;
        EXPECT_THROW(Resources::AssetPath(path), std::invalid_argument) << path;
        EXPECT_THROW(Resources::LoadText(path), std::invalid_argument) << path;
    }
    std::filesystem::remove(assets.Path().parent_path() / "outside.json");
    EXPECT_EQ(Resources::AssetPath("Fonts/Main.ttf"), assets / "Fonts/Main.ttf");
}

TEST_F(ResourcesTest, TextAssetsReadWithTheirExtension) {
    engine::WriteFileAtomic(assets / "Notifications/en.txt", "Your egg is ready!");
    EXPECT_EQ(Resources::LoadText("Notifications/en.txt"), "Your egg is ready!");
    EXPECT_EQ(Resources::LoadText("Notifications/es.txt"), std::nullopt);
}

TEST(ResourcesTemplateTest, TemplatesAreFoundByPathAndReplaced) {
    EXPECT_FALSE(Resources::FindTemplate("Popups/RewardsPopup"));

    const auto first = [](engine::Node& parent) -> engine::Node& { return parent; };
    const auto second = [](engine::Node& parent) -> engine::Node& { return parent; };
    Resources::RegisterTemplate("Popups/RewardsPopup", first);
    EXPECT_EQ(Resources::FindTemplate("Popups/RewardsPopup").target_type(), typeid(first));
    EXPECT_FALSE(Resources::FindTemplate("Popups/Rewards"));

    Resources::RegisterTemplate("Popups/RewardsPopup", second);
    EXPECT_EQ(Resources::FindTemplate("Popups/RewardsPopup").target_type(), typeid(second));

    Resources::UnregisterTemplate("Popups/RewardsPopup");
    EXPECT_FALSE(Resources::FindTemplate("Popups/RewardsPopup"));
    EXPECT_THROW(Resources::RegisterTemplate("Popups/Empty", engine::TemplateFn{}), std::invalid_argument);
}

}  // namespace
