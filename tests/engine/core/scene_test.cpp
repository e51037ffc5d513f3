// Scenes: registry, loads at the end of the frame replacing what was loaded, survivors, and the
// single-instance rule.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::App;
using engine::AppOptions;
using engine::Scenes;

// The static reference is shared by all copies. The first to wake claims it, and a later one finds
// it taken and destroys itself, which is how one object lives on across scene loads.
class Solo : public engine::Component {
public:
    static engine::Ref<Solo> instance;
    void Awake() override { engine::ClaimSingleInstance(*this, instance); }
};
engine::Ref<Solo> Solo::instance;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static outlives the fixture, so an earlier test's claim is cleared first.
        Solo::instance.Reset();
        // The builder runs at load time, not here. Index 0 is what LoadFirstScene picks.
        Scenes::Register("Startup", 0, [](engine::Scene& s) {
            s.CreateNode("Boot");
            s.CreateNode("Solo").AddComponent<Solo>();
        });
        Scenes::Register("MainScene", 1, [](engine::Scene& s) {
            s.CreateNode("Menu");
            s.CreateNode("Solo").AddComponent<Solo>();  // a second copy: must remove itself
        });
        // Subscribed before any load, so the first scene is recorded too.
        loaded = Scenes::Loaded().Add([this](const std::string& name, int index) {
            this->loads.push_back(name + "#" + std::to_string(index));
        });
    }
    // Declared first and so destroyed last: the subscription, whose callback writes to `loads`,
    // goes before both.
    App app{AppOptions{.headless = true}};
    std::vector<std::string> loads;
    engine::Subscription loaded;
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsSurvivors) {
    app.LoadFirstScene();
    EXPECT_EQ(Scenes::Active().Name(), "Startup");
    ASSERT_TRUE(Solo::instance);
    // Kept only to compare identity: the same address after the load means the object was not
    // rebuilt.
    Solo* first = Solo::instance.Get();

    Scenes::Load("MainScene");
    EXPECT_NE(Scenes::FindNode("Boot"), nullptr) << "the load waits for the end of the frame";
    app.Frame();
    EXPECT_EQ(Scenes::Active().Name(), "MainScene");
    EXPECT_EQ(Scenes::Active().BuildIndex(), 1);
    EXPECT_EQ(Scenes::FindNode("Boot"), nullptr);
    EXPECT_NE(Scenes::FindNode("Menu"), nullptr);
    EXPECT_EQ(Solo::instance.Get(), first) << "the first instance survives; the scene's copy destroyed itself";
    // The survivor is no longer part of the active scene, so a search there finds neither it nor
    // the removed copy.
    EXPECT_EQ(Scenes::Active().Find("Solo"), nullptr);
    EXPECT_EQ(loads, (std::vector<std::string>{"Startup#0", "MainScene#1"}));
}

TEST_F(SceneTest, ReloadByBuildIndexRebuildsTheActiveScene) {
    app.LoadFirstScene();
    Scenes::Load(1);
    app.Frame();
    engine::Node* menu = Scenes::FindNode("Menu");
    // A Ref turns false when its node is destroyed. A raw pointer could not tell, as the new node
    // may get the same address.
    const engine::Ref<engine::Node> before(menu);
    Scenes::ReloadActive();
    app.Frame();
    EXPECT_FALSE(before) << "the old scene's nodes are gone";
    EXPECT_NE(Scenes::FindNode("Menu"), nullptr);
    EXPECT_EQ(loads.back(), "MainScene#1");
}

TEST_F(SceneTest, UnknownScenesAreRefused) {
    // Both forms of Load check at the call, so no frame is needed to see the error.
    EXPECT_THROW(Scenes::Load("Nowhere"), std::invalid_argument);
    EXPECT_THROW(Scenes::Load(42), std::invalid_argument);
}

}  // namespace
