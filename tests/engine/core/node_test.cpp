/*
 * Checks node transforms and active flags in the scene of a headless App. Each test builds a small
 * tree, changes local values or the parent, and compares the resulting world values with ones
 * worked out by hand.
 */
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace {

using engine::App;
using engine::AppOptions;

// Allows 1e-4 per component, since rotations leave small rounding errors.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

class NodeTest : public ::testing::Test {
protected:
    // Declared before `scene` because members are built in order and the App must exist when the
    // active scene is looked up.
    App app{AppOptions{.headless = true}};
    engine::Scene& scene = engine::Scenes::Active();
};

TEST_F(NodeTest, WorldPoseComposesParentsAndReparentingKeepsIt) {
    engine::Node& parent = scene.CreateNode("parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    engine::Node& child = parent.AddChild("child");
    child.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+Z) into right (+X); the parent's scale doubles the offset.
    EXPECT_TRUE(Near(child.WorldPosition(), {12, 0, 0}));
    EXPECT_TRUE(Near(child.Forward(), {1, 0, 0}));

    // With `true` the world pose is kept, so the local scale has to take over the parent's 2. The
    // child then counts as a second root.
    child.SetParent(nullptr, true);
    EXPECT_TRUE(Near(child.WorldPosition(), {12, 0, 0}));
    EXPECT_TRUE(Near(child.LocalScale(), {2, 2, 2}));
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_EQ(scene.RootCount(), 2u);
}

TEST_F(NodeTest, RotateAroundAnAxisThroughAPointMovesAndTurns) {
    engine::Node& n = scene.CreateNode("n");
    n.SetLocalPosition({1, 0, 0});
    // A quarter turn about the forward axis through the origin: right goes to up.
    n.RotateAround({0, 0, 0}, {0, 0, 1}, 90);
    EXPECT_TRUE(Near(n.WorldPosition(), {0, 1, 0}));
    // The node turns as well as moves: its up (0,1,0) goes to (-1,0,0).
    EXPECT_TRUE(Near(n.Up(), {-1, 0, 0}));
    n.RotateAround({0, 0, 0}, {0, 0, 1}, -90);
    EXPECT_TRUE(Near(n.WorldPosition(), {1, 0, 0}));
}

TEST_F(NodeTest, ActiveInTreeFollowsTheParents) {
    engine::Node& a = scene.CreateNode("a");
    engine::Node& b = a.AddChild("b");
    a.SetActive(false);
    EXPECT_TRUE(b.ActiveSelf());
    EXPECT_FALSE(b.ActiveInTree());
    // A node as its own parent would make a cycle, so it is refused.
    EXPECT_THROW(b.SetParent(&b), std::invalid_argument);
}

}  // namespace
