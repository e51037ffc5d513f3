// Game-time tweens (first and last calls, time 0, stopping, AnimateComponent's refusals) and the
// list shuffle (its bias-free draws, short lists).
#include "game/utils/ilist_extensions.h"
#include "game/utils/lerp_extensions.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

using Utils::IListExtensions;
using Utils::LerpExtensions;

// Has no behaviour of its own: it is the component that the routines run on and are stopped
// through.
class Host final : public engine::Component {};
class Other final : public engine::Component {
public:
    // Outside the range 0 to 1, so a block that was never called can be told from one called with
    // 0.
    float seen = -1.0f;
};

class LerpTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
    engine::Node& node = engine::Scenes::Active().CreateNode("Tweened");
    Host& host = node.AddComponent<Host>();
    std::vector<float> calls;
    LerpExtensions::Block Record() {
        return [this](float t) { calls.push_back(t); };
    }
};

TEST_F(LerpTest, TimeZeroCallsOneOnceAndNothingElse) {
    // With no time to spread over, the block gets the end value at once, even though the start
    // value was asked for as well.
    LerpExtensions::LerpRoutine(host, 0.0f, Record(), true);
    app.RunFrames(5);
    EXPECT_EQ(calls, std::vector<float>{1.0f});
}

TEST_F(LerpTest, IncludeZeroStartsAtZeroAndEndsAtExactlyOne) {
    app.RunFrames(1);  // so the frame time is the headless clock's 1/60 s
    LerpExtensions::LerpRoutine(host, 0.1f, Record(), true);
    EXPECT_EQ(calls, std::vector<float>{0.0f}) << "0 at once, then wait for the next frame";
    app.RunFrames(20);
    // 0.1 s is six frames, so the call at 0 is followed by about six more.
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(calls.back(), 1.0f);
    // The calls must also rise strictly, so progress that overshoots is cut to 1 once and not
    // repeated.
    EXPECT_NE(calls[calls.size() - 2], 1.0f) << "exactly one call at 1";
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GT(calls[i], calls[i - 1]);
    }
}

TEST_F(LerpTest, WithoutZeroTheFirstCallIsThisFramesShare) {
    app.RunFrames(1);
    LerpExtensions::LerpRoutine(host, 0.1f, Record());
    ASSERT_EQ(calls.size(), 1u);
    // The first call comes inside LerpRoutine and already counts the current frame: 1/60 s of 0.1
    // s is about 0.167.
    EXPECT_NEAR(calls[0], (1.0f / 60.0f) / 0.1f, 1e-4f);
    app.RunFrames(20);
    EXPECT_EQ(calls.back(), 1.0f);
}

TEST_F(LerpTest, TheHandleStopsItAndAFrozenGameHoldsIt) {
    app.RunFrames(1);
    const engine::RoutineId id = LerpExtensions::LerpRoutine(host, 1.0f, Record());
    ASSERT_TRUE(id);
    engine::Time::SetTimeScale(0.0f);
    app.RunFrames(10);
    // The block may still be called while time stands still, but with an unchanged value.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i], calls[0]) << "no progress while frozen";
    }
    engine::Time::SetTimeScale(1.0f);
    app.RunFrames(3);
    host.StopRoutine(id);
    const std::size_t before = calls.size();
    app.RunFrames(5);
    EXPECT_EQ(calls.size(), before);
    // Only a few frames of the one-second tween had passed, so the calls ended through the stop
    // and not by finishing.
    EXPECT_LT(calls.back(), 1.0f);
}

TEST_F(LerpTest, OnANodeItRunsOnTheFirstComponentAndOnAnEmptyNodeNothing) {
    EXPECT_TRUE(LerpExtensions::LerpRoutine(node, 0.0f, Record()));
    engine::Node& empty = engine::Scenes::Active().CreateNode("Empty");
    // Without a component there is nothing to run the routine on, so the returned id is false and
    // the block is not called, not even with the end value.
    EXPECT_FALSE(LerpExtensions::LerpRoutine(empty, 0.0f, Record()));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LerpTest, AnimateComponentFindsItsComponentAndRefusesWhatItCannotRun) {
    Other& other = node.AddComponent<Other>();
    app.RunFrames(1);
    ASSERT_TRUE(LerpExtensions::AnimateComponent<Other>(host, 0.05f, [](Other& o, float t) { o.seen = t; }));
    // The block has already run inside the call, with 1/60 s of 0.05 s, about a third.
    EXPECT_GT(other.seen, 0.0f) << "never starts at 0";
    app.RunFrames(5);
    EXPECT_EQ(other.seen, 1.0f);

    EXPECT_FALSE(LerpExtensions::AnimateComponent<Other>(host, 1.0f, nullptr)) << "no block";
    engine::Node& bare = engine::Scenes::Active().CreateNode("Bare");
    Host& bareHost = bare.AddComponent<Host>();
    EXPECT_FALSE(LerpExtensions::AnimateComponent<Other>(bareHost, 1.0f, [](Other&, float) {})) << "no such component";
    // Left to the end, because the node hosts the earlier tweens and could not run them once
    // inactive.
    node.SetActive(false);
    EXPECT_FALSE(LerpExtensions::AnimateComponent<Other>(host, 1.0f, [](Other&, float) {})) << "inactive object";
}

class ShuffleTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
};

TEST_F(ShuffleTest, TwoElementsSwapHalfTheTime) {
    // A fixed seed gives the same draws on each run, so the tolerance cannot fail by chance on
    // some runs only.
    engine::Random::Seed(7);
    int swapped = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        std::vector<int> list{1, 2};
        IListExtensions::Shuffle(list);
        swapped += list[0] == 2 ? 1 : 0;
    }
    // The standard deviation of this share is about 0.008, so 0.04 is five times that. A shuffle
    // that swapped each time, or not at all, would give 1 or 0.
    EXPECT_NEAR(static_cast<double>(swapped) / kDraws, 0.5, 0.04);
}

// A draw from [0, count) instead of [i, count) would favour some orders (4/27 against 5/27).
TEST_F(ShuffleTest, EveryOrderOfThreeIsEquallyLikely) {
    engine::Random::Seed(11);
    std::map<std::array<int, 3>, int> seen;
    constexpr int kDraws = 27000;
    for (int i = 0; i < kDraws; ++i) {
        std::array<int, 3> list{0, 1, 2};
        IListExtensions::Shuffle(list);
        ++seen[list];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        // The biased shares 4/27 and 5/27 lie about 0.0185 from 1/6, outside the tolerance of
        // 0.012, while chance alone moves a share by only about 0.002.
        EXPECT_NEAR(static_cast<double>(count) / kDraws, 1.0 / 6.0, 0.012);
    }
}

TEST_F(ShuffleTest, EmptyAndSingleListsStayAsTheyAre) {
    std::vector<int> empty;
    IListExtensions::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{5};
    IListExtensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});
}

}  // namespace
