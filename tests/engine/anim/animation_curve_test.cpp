// Curves: Hermite segments against hand-computed values, clamping, steps, and the flat top that a
// numerical apex search relies on.
#include "engine/anim/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::AnimationCurve;
using engine::CurveKey;

struct Case {
    const char* name;
    std::vector<CurveKey> keys;
    float time;
    float expected;
};

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutside) {
    const std::vector<CurveKey> ease = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    const std::vector<CurveKey> line = {{0, 0, 2, 2}, {1, 2, 2, 2}};
    // Span 2: value = h10*2*4 + h11*2*(-4) at s = 0.5 is 0.125*8 + 0.125*8.
    const std::vector<CurveKey> hump = {{0, 0, 0, 4}, {2, 0, -4, 0}};
    // The out tangent of the left key and the in tangent of the right key are the ones used.
    const std::vector<CurveKey> mixed = {{0, 1, 99, 0}, {1, 3, 6, -99}};
    const std::vector<CurveKey> step = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}};
    const Case cases[] = {
        {"ease midpoint", ease, 0.5f, 0.5f},
        {"ease quarter", ease, 0.25f, 0.15625f},
        {"ease three quarters", ease, 0.75f, 0.84375f},
        {"line", line, 0.25f, 0.5f},
        {"hump apex", hump, 1.0f, 2.0f},
        {"hump quarter", hump, 0.5f, 1.5f},  // s = 0.25: h10 = 0.140625, h11 = -0.046875
        {"tangent sides", mixed, 0.5f, 1.25f},  // 0.5*1 + 0 + 0.5*3 + (-0.125)*6
        {"before the first key", hump, -3.0f, 0.0f},
        {"after the last key", line, 7.0f, 2.0f},
        {"at a key", mixed, 1.0f, 3.0f},
        {"step: the later key wins", step, 1.0f, 5.0f},
        {"step: just before", step, 0.999f, 0.0f},
        {"one key", {{3, 7, 1, 1}}, -10.0f, 7.0f},
        {"no keys", {}, 1.0f, 0.0f},
        {"unsorted keys", {{1, 1, 0, 0}, {0, 0, 0, 0}}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.time), c.expected, 1e-5f) << c.name;
    }
    EXPECT_FLOAT_EQ(AnimationCurve(hump).Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f) << "NaN holds the first value";
}

TEST(AnimationCurve, HelpersAndAddedKeysKeepOrder) {
    EXPECT_NEAR(AnimationCurve::Linear(1, 10, 3, 20).Evaluate(2.5f), 17.5f, 1e-5f);
    EXPECT_NEAR(AnimationCurve::EaseInOut(0, 0, 2, 4).Evaluate(0.5f), 4 * 0.15625f, 1e-5f);
    AnimationCurve c;
    c.AddKey({2, 1, 0, 0});
    c.AddKey({0, 0, 0, 0});
    c.AddKey({1, 9, 0, 0});
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_EQ(c.Keys()[1].value, 9.0f);
    EXPECT_EQ(c.StartTime(), 0.0f);
    EXPECT_EQ(c.EndTime(), 2.0f);
}

// The jump's apex is found by stepping x by 1e-6 and taking the first zero of a central difference.
// On a curve with a flat top (two equal keys with flat tangents) that difference is exactly 0 there,
// so the search stops at the top's start (a little before it, in fact: so close to the top that two
// float values 2e-6 apart round to the same number).
TEST(AnimationCurve, AFlatTopGivesAnExactlyZeroDifference) {
    const AnimationCurve jump({{0, 0, 0, 4}, {0.4f, 1, 0, 0}, {0.6f, 1, 0, 0}, {1, 0, -4, 0}});
    const float xMin = jump.StartTime();
    const float xMax = jump.EndTime();
    const auto derivative = [&](float x) {
        const float a = std::max(xMin, x - 1e-6f);
        const float b = std::min(xMax, x + 1e-6f);
        return (jump.Evaluate(b) - jump.Evaluate(a)) / (b - a);
    };
    float apex = -1;
    for (float x = 0; x < 1; x += 1e-6f) {
        if (derivative(x) == 0.0f) {
            apex = x;
            break;
        }
    }
    EXPECT_NEAR(apex, 0.4f, 0.01f);
    EXPECT_NEAR(jump.Evaluate(apex), 1.0f, 1e-3f);
    EXPECT_EQ(jump.Evaluate(0.45f), 1.0f);
    EXPECT_EQ(jump.Evaluate(0.55f), 1.0f);
}

}  // namespace
