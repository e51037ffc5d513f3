// What the mini-games lean on around the camera: shakes, screen points onto the world, and bursts
// of particles.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>

namespace {

using engine::Node;

class EffectsTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the app has to stay above the camera node that
    // is created in the active scene.
    engine::App app{engine::AppOptions{.headless = true}};
    Node& camera = engine::Scenes::Active().CreateNode("Camera");
};

// The frame counts here assume steps of 1/60 s: one frame is a twelfth of the 0.2 s fade-in.
TEST_F(EffectsTest, ShakeFadesInStaysWithinItsMagnitudeAndLeavesTheCameraWhereItWas) {
    camera.SetLocalPosition({1.0f, 2.0f, 3.0f});
    auto& shake = camera.AddComponent<engine::CameraShake>();
    shake.ShakeOnce(0.5f, 10.0f, 0.2f, 0.3f);
    app.Frame();
    const float early = glm::length(shake.Offset());
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        app.Frame();
        largest = std::max(largest, glm::length(shake.Offset()));
        // The limit allows the full magnitude on two axes and a quarter of it on the third: 0.5 *
        // sqrt(1 + 1 + 0.25 * 0.25) is about 0.72, plus a little for rounding.
        EXPECT_LE(glm::length(shake.Offset()), 0.5f * std::sqrt(2.0f + 0.0625f) + 1e-4f);
    }
    EXPECT_LT(early, 0.5f * 0.1f * 1.5f) << "a twelfth of the way into its fade-in";
    EXPECT_GT(largest, 0.1f) << "it shook";
    // With the 21 frames already run this makes 51, about 0.85 s, well beyond the 0.5 s the shake
    // lasts.
    app.RunFrames(30);  // past 0.2 + 0.3 s
    EXPECT_EQ(shake.ActiveShakes(), 0u);
    EXPECT_EQ(camera.LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(EffectsTest, ShakeFollowsACameraMovedByOthersAndHoldsWhilePaused) {
    auto& shake = camera.AddComponent<engine::CameraShake>();
    const auto id = shake.StartShake(0.3f, 5.0f, 0.0f);
    app.RunFrames(5);
    camera.SetLocalPosition({10.0f, 0.0f, 0.0f});  // a follow script placing the camera
    app.Frame();
    // The shake has to take the new position as its base. If it kept restoring the old one, the
    // camera would be about 10 units from where it was put, not one offset away.
    EXPECT_NEAR(glm::length(camera.LocalPosition() - glm::vec3(10.0f, 0.0f, 0.0f)), glm::length(shake.Offset()), 1e-5f);
    engine::Time::SetTimeScale(0.0f);
    // The position is compared exactly: with time stopped the offset must neither advance nor be
    // added a second time.
    const glm::vec3 held = camera.LocalPosition();
    app.RunFrames(3);
    EXPECT_EQ(camera.LocalPosition(), held);
    engine::Time::SetTimeScale(1.0f);
    // A fade-out of zero ends the shake by the next frame, which must also take the last offset
    // off the camera again.
    shake.StopShake(id, 0.0f);
    app.Frame();
    EXPECT_EQ(shake.ActiveShakes(), 0u);
    EXPECT_EQ(camera.LocalPosition(), glm::vec3(10.0f, 0.0f, 0.0f));
}

// Goes from world to screen and back. The test points all have y = 0, so meeting the ground plane
// again must return the same point, whichever projection is used.
TEST_F(EffectsTest, ScreenPointsLandWhereWorldToScreenPutThem) {
    const glm::vec2 size(540.0f, 960.0f);
    struct Case {
        std::string name;
        engine::Projection projection;
    };
    for (const Case& c : {Case{"perspective", engine::Projection::Perspective}, Case{"orthographic", engine::Projection::Orthographic}}) {
        camera.SetLocalPosition({0.0f, 8.0f, -10.0f});
        camera.SetLocalEulerAngles({15.0f, 10.0f, 0.0f});  // the top of a 50-degree view is above the horizon
        auto& cam = camera.AddComponent<engine::Camera>(engine::CameraSettings{.projection = c.projection});
        for (const glm::vec3 world : {glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 5.0f), glm::vec3(-3.0f, 0.0f, 1.0f)}) {
            const glm::vec3 screen = cam.WorldToScreen(world, size);
            // A screen point alone fits a whole line of world points, so the depth is dropped here
            // and the plane picks the one that is wanted.
            const auto onGround = cam.ScreenPointOnPlane(glm::vec2(screen), size, glm::vec3(0.0f), glm::vec3(0, 1, 0));
            ASSERT_TRUE(onGround) << c.name;
            EXPECT_NEAR(glm::length(*onGround - world), 0.0f, 1e-3f) << c.name;
            const engine::Ray ray = cam.ScreenPointToRay(glm::vec2(screen), size);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        }
        // The top of the screen looks above the horizon: no ground there.
        EXPECT_EQ(cam.ScreenPointOnPlane({270.0f, 0.0f}, size, glm::vec3(0.0f), glm::vec3(0, 1, 0)).has_value(),
                  c.projection == engine::Projection::Orthographic)
            << c.name;
        // Both cases share one camera node, so the old component is destroyed and a frame is run
        // before the next is added.
        engine::Destroy(cam);
        app.Frame();
    }
    EXPECT_FALSE(engine::IntersectPlane({{0, 1, 0}, {1, 0, 0}}, glm::vec3(0.0f), {0, 1, 0})) << "parallel";
}

TEST_F(EffectsTest, BurstThrowsFallsFadesAndReusesItsPool) {
    Node& node = engine::Scenes::Active().CreateNode("Sparks");
    // Equal minimum and maximum values and no spread leave nothing to chance, so the heights and
    // fades below are the same on each run.
    auto& burst = node.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{
        .poolSize = 8, .speedMin = 3.0f, .speedMax = 3.0f, .spreadDegrees = 0.0f, .lifetimeMin = 0.5f, .lifetimeMax = 0.5f});
    ASSERT_EQ(node.ChildCount(), 8u);
    burst.Emit(5);
    EXPECT_EQ(burst.AliveCount(), 5u);
    float highest = 0.0f;
    for (int i = 0; i < 24; ++i) {  // 0.4 s
        app.Frame();
        highest = std::max(highest, node.Child(0).LocalPosition().y);
    }
    const Node& first = node.Child(0);
    // After 0.4 s of a 0.5 s life, 80% is used up, which is why size and alpha are both expected
    // below 0.3 of a full value.
    EXPECT_GT(highest, 0.3f) << "thrown up";
    EXPECT_LT(first.LocalPosition().y, highest) << "and falling back under gravity";
    EXPECT_LT(first.LocalScale().x, 0.2f * 0.3f) << "shrinking towards the end of its life";
    EXPECT_LT(first.GetComponent<engine::MeshRenderer>()->GetColor().a, 0.3f) << "fading";
    // Five of the eight are alive, so three are free; the other requests must take over particles
    // in use, and the count stops at 8.
    burst.Emit(10);  // more than are free: the oldest are taken again
    EXPECT_EQ(burst.AliveCount(), 8u);
    // 40 frames are about 0.67 s, longer than the 0.5 s lifetime of the newest particles.
    app.RunFrames(40);
    EXPECT_EQ(burst.AliveCount(), 0u);
    EXPECT_EQ(node.ChildCount(), 8u) << "the pool stays; nothing is made or destroyed";
    EXPECT_FALSE(node.Child(3).ActiveSelf());
}

}  // namespace
