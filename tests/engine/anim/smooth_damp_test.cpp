// Smooth damp settles on its target without overshoot, at no more than its top speed, at any
// frame rate.
#include "engine/anim/smooth_damp.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

TEST(SmoothDampTest, SettlesWithoutOvershootAtAnyFrameRate) {
    // The steps run from 120 frames a second down to two. At 0.5 the step is longer than the 0.3
    // smoothing time, where a plain integration step could shoot past the target.
    for (const float dt : {1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 10.0f, 0.5f}) {
        float x = 0.0f;
        // The velocity is carried from call to call by reference, so it starts at zero again for
        // each frame rate.
        float v = 0.0f;
        for (float t = 0.0f; t < 3.0f; t += dt) {
            x = engine::SmoothDamp(x, 10.0f, v, 0.3f, engine::kUnlimitedSpeed, dt);
            ASSERT_LE(x, 10.0f) << "overshot at dt " << dt;
        }
        EXPECT_NEAR(x, 10.0f, 1e-3f) << "dt " << dt;
    }
}

TEST(SmoothDampTest, MaxSpeedCapsTheApproach) {
    float x = 0.0f;
    float v = 0.0f;
    for (int i = 0; i < 60; ++i) {  // one second
        // The distance covered in one frame times 60 is the speed in units per second.
        const float before = x;
        x = engine::SmoothDamp(x, 100.0f, v, 0.1f, 5.0f, 1.0f / 60.0f);
        ASSERT_LE((x - before) * 60.0f, 5.0f + 1e-3f);
    }
    // One second at a top speed of 5 covers 5 units at most; more than 4 shows that the cap was
    // nearly reached.
    EXPECT_GT(x, 4.0f);
    EXPECT_LE(x, 5.0f + 1e-3f);
}

TEST(SmoothDampTest, VectorsMoveStraightAndAPausedFrameChangesNothing) {
    glm::vec3 p(0.0f);
    glm::vec3 v(0.0f);
    const glm::vec3 target(3.0f, 0.0f, 4.0f);
    for (int i = 0; i < 30; ++i) {
        p = engine::SmoothDamp(p, target, v, 0.2f, 10.0f, 1.0f / 60.0f);
        // The start is the origin, so the cross product is zero as long as the point lies on the
        // line through the target.
        ASSERT_NEAR(glm::length(glm::cross(p, target)), 0.0f, 1e-3f) << "left the line to the target";
    }
    const glm::vec3 held = p;
    const glm::vec3 heldVelocity = v;
    // A step of zero must return the same position and leave the stored velocity alone, so that
    // the motion resumes as it was.
    EXPECT_EQ(engine::SmoothDamp(p, target, v, 0.2f, 10.0f, 0.0f), held);
    EXPECT_EQ(v, heldVelocity);
    for (int i = 0; i < 600; ++i) {
        p = engine::SmoothDamp(p, target, v, 0.2f, 10.0f, 1.0f / 60.0f);
    }
    EXPECT_NEAR(glm::length(p - target), 0.0f, 1e-4f);
}

}  // namespace
