// Safe-area changes are announced once each; the data-asset holder keeps its first instance.
#include "game/ui/safe_area_detaction.h"
#include "game/ui/scriptable_container.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The listener is added before any frame runs, so an announcement of the starting area would be
// recorded and fail the first check.
TEST(SafeAreaDetactionTest, RaisesOnceForEachChangeWithTheNewArea) {
    engine::App app(engine::AppOptions{.headless = true});
    // The renderer is owned by the app; the reference is kept to change the safe area later.
    auto& screen = app.AddSubsystem(std::make_unique<engine::NullRenderer>());
    engine::Scenes::Active().CreateNode("SafeArea").AddComponent<UI::SafeAreaDetaction>();
    std::vector<glm::vec4> seen;
    const engine::Subscription sub = UI::SafeAreaDetaction::OnSafeAreaChanged().Add([&](glm::vec4 a) { seen.push_back(a); });
    app.RunFrames(3);
    EXPECT_TRUE(seen.empty()) << "the area it started with is no change";
    const glm::vec4 notch{0.0f, 44.0f, 540.0f, 882.0f};
    screen.SetSafeAreaOverride(notch);
    // Three frames follow a single change, so a component that announced the area on every frame
    // would leave three entries instead of one.
    app.RunFrames(3);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0], notch);
}

TEST(ScriptableContainerTest, TheFirstInstanceKeepsItsAssetsAcrossLoadsAndALaterOneGoes) {
    engine::App app(engine::AppOptions{.headless = true});
    auto cards = std::make_shared<const int>(3);
    engine::Scenes::Register("A", 0, [cards](engine::Scene& s) {
        s.CreateNode("Container").AddComponent<UI::ScriptableContainer>(std::vector<std::shared_ptr<const void>>{cards});
    });
    // This container is given an empty list, so a size of 1 after the load can only come from the
    // first instance.
    engine::Scenes::Register("B", 1, [](engine::Scene& s) {
        s.CreateNode("Container").AddComponent<UI::ScriptableContainer>(std::vector<std::shared_ptr<const void>>{});
    });
    app.LoadFirstScene();
    UI::ScriptableContainer* first = UI::ScriptableContainer::Instance();
    ASSERT_NE(first, nullptr);
    // Loading B builds a second container while the first is still alive. The frames let the
    // switch take effect before the checks.
    engine::Scenes::Load("B");
    app.RunFrames(2);
    EXPECT_EQ(UI::ScriptableContainer::Instance(), first);
    EXPECT_EQ(first->List().size(), 1U);
    // Finding nothing shows two things: B's own container node was removed, and the surviving one
    // is not part of the active scene.
    EXPECT_EQ(engine::Scenes::Active().Find("Container"), nullptr);
    cards.reset();
    EXPECT_EQ(*static_cast<const int*>(first->List()[0].get()), 3) << "still loaded";
}

}  // namespace
