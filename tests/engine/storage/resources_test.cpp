/*
 * Covers the two halves of Resources: reading asset files below the assets folder, and building
 * node trees from templates registered under a path. The first fixture points the assets folder at
 * a TempDir and writes the files each test needs. The second runs a headless App, registers
 * builder functions and instantiates them below a Canvas node. The assets override and the
 * template registry are both static, so each fixture undoes its changes in TearDown.
 */
#include "engine/storage/resources.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"
#include "engine/storage/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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
    // The keys are out of alphabetical order on purpose: a sorting JSON container would give
    // alpha, mid, zeta and fail the comparison below.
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

// NotFound() means there is no such file, even when its folder is missing too. Failed() means
// something is there but cannot be used: cut-off JSON, an empty file, or a folder with the asset's
// name. The error names the asset so that the log points to it.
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
    // The file really exists one level up, so a refusal below cannot be mistaken for a file that
    // is merely missing.
    engine::WriteFileAtomic(assets.Path().parent_path() / "outside.json", "{}");
    // The third path starts inside the folder and leaves it later: "a/../.." ends up one level
    // above the assets. LoadJson reports the refusal in its result, while AssetPath and LoadText
    // throw.
    for (const char* path : {"", "../outside", "a/../../outside", "/etc/passwd"}) {
        EXPECT_TRUE(Resources::LoadJson(path).Failed()) << path;
        EXPECT_THROW(Resources::AssetPath(path), std::invalid_argument) << path;
        EXPECT_THROW(Resources::LoadText(path), std::invalid_argument) << path;
    }
    // This file lies outside the TempDir, whose destructor therefore does not remove it.
    std::filesystem::remove(assets.Path().parent_path() / "outside.json");
    EXPECT_EQ(Resources::AssetPath("Fonts/Main.ttf"), assets / "Fonts/Main.ttf");
}

// Text assets are named with their extension, unlike JSON assets, where LoadJson is given the path
// without ".json".
TEST_F(ResourcesTest, TextAssetsReadWithTheirExtension) {
    engine::WriteFileAtomic(assets / "Notifications/en.txt", "Your egg is ready!");
    EXPECT_EQ(Resources::LoadText("Notifications/en.txt"), "Your egg is ready!");
    EXPECT_EQ(Resources::LoadText("Notifications/es.txt"), std::nullopt);
}

// Reads, on waking, the reference its builder wires after adding it: only a build scope makes that work.
class Wired : public engine::Component {
public:
    void Awake() override { seenOnAwake = target.Get(); }
    engine::Ref<engine::Node> target;
    engine::Node* seenOnAwake = nullptr;
};

// Adds the component first and sets its target afterwards. If Awake ran inside AddComponent, it
// would see a null target.
engine::Node& BuildWired(engine::Node& parent) {
    engine::Node& root = parent.AddChild("RewardsPopup");
    Wired& wired = root.AddComponent<Wired>();
    wired.target = &root.AddChild("Panel");
    return root;
}

class ResourcesTemplateTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Not each test registers both paths, so unregistering an unknown one has to be harmless.
        for (const char* path : {"Popups/RewardsPopup", "Popups/Broken"}) {
            Resources::UnregisterTemplate(path);
        }
    }
    engine::App app{engine::AppOptions{.headless = true}};
    // Declared after app, so the Canvas is created while the app exists.
    engine::Node& parent = engine::Scenes::Active().CreateNode("Canvas");
};

TEST_F(ResourcesTemplateTest, InstantiateBuildsUnderTheParentInsideABuildScope) {
    Resources::RegisterTemplate("Popups/RewardsPopup", BuildWired);
    ASSERT_TRUE(Resources::HasTemplate("Popups/RewardsPopup"));
    engine::Node& root = Resources::Instantiate("Popups/RewardsPopup", parent);
    EXPECT_EQ(root.Parent(), &parent);
    // Awake saw the panel, so waking was held back until the builder had returned.
    EXPECT_EQ(root.GetComponent<Wired>()->seenOnAwake, root.Find("Panel"));
}

TEST_F(ResourcesTemplateTest, UnknownPathIsAnErrorNamingIt) {
    Resources::RegisterTemplate("Popups/RewardsPopup", BuildWired);
    // Near misses: a prefix, a trailing slash and the empty path. Lookup is by exact match, and
    // the quotes in the message keep even the empty path visible.
    for (const char* path : {"Popups/Rewards", "Popups/RewardsPopup/", ""}) {
        try {
            Resources::Instantiate(path, parent);
            ADD_FAILURE() << "no error for '" << path << "'";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + path + "'"), std::string::npos) << e.what();
        }
    }
    // The lookup fails before anything is built, so the parent gains no child.
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST_F(ResourcesTemplateTest, RegisteringAgainReplacesAndUnregisterForgets) {
    Resources::RegisterTemplate("Popups/RewardsPopup", BuildWired);
    Resources::RegisterTemplate("Popups/RewardsPopup", [](engine::Node& p) -> engine::Node& { return p.AddChild("Other"); });
    EXPECT_EQ(Resources::Instantiate("Popups/RewardsPopup", parent).Name(), "Other");
    Resources::UnregisterTemplate("Popups/RewardsPopup");
    EXPECT_FALSE(Resources::HasTemplate("Popups/RewardsPopup"));
    EXPECT_THROW(Resources::Instantiate("Popups/RewardsPopup", parent), std::out_of_range);
    // An empty function is refused at registration, where the mistake is made, and not later when
    // something instantiates it.
    EXPECT_THROW(Resources::RegisterTemplate("Popups/Empty", engine::TemplateFn{}), std::invalid_argument);
}

// The builder fails after its nodes are attached to the parent, so Instantiate has to destroy the
// half-built tree and still pass the exception on. Destruction completes at the end of a frame,
// hence the checks before and after Frame().
TEST_F(ResourcesTemplateTest, ABuilderThatThrowsLeavesNothingAwakeBehind) {
    Resources::RegisterTemplate("Popups/Broken", [](engine::Node& p) -> engine::Node& {
        BuildWired(p);
        throw std::runtime_error("no panel art");
    });
    EXPECT_THROW(Resources::Instantiate("Popups/Broken", parent), std::runtime_error);
    ASSERT_EQ(parent.ChildCount(), 1u);  // still there until the end of the frame, but gone
    EXPECT_FALSE(parent.Child(0).GetComponent<Wired>());
    app.Frame();
    EXPECT_EQ(parent.ChildCount(), 0u);
}

}  // namespace
