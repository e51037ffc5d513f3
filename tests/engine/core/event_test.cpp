/*
 * Checks that an Event copes with being changed or destroyed while it is raised, and that a
 * Subscription may outlive it. Handlers stay attached through their Subscription, and the tests
 * judge the outcome by the calls recorded.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(EventTest, HandlersRemovingThemselvesOrOthersDuringARaiseAreSafe) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    engine::Subscription a;
    engine::Subscription b;
    engine::Subscription c;
    a = event.Add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        a.Reset();  // itself
        c.Reset();  // one not yet called in this raise
    });
    b = event.Add([&](int v) {
        calls.push_back("b" + std::to_string(v));
        // The subscription returned is a temporary that ends with this statement and takes the new
        // handler with it.
        static_cast<void>(event.Add([&](int w) { calls.push_back("late" + std::to_string(w)); }));
    });
    c = event.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    event.Raise(1);
    event.Raise(2);
    // The first raise calls a, which removes itself and c, and then b. The second finds only b.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}))
        << "removed handlers are skipped at once; added ones wait (and the discarded subscription removed it)";
}

TEST(EventTest, SubscriptionOutlivingItsEventResetsHarmlessly) {
    engine::Subscription sub;
    {
        engine::Event<> event;
        sub = event.Add([] {});
        EXPECT_TRUE(sub.IsActive());
    }
    EXPECT_FALSE(sub.IsActive());
    sub.Reset();
}

TEST(EventTest, HandlerDestroyingTheEventOwnerDuringARaise) {
    struct Owner {
        engine::Event<> event;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    engine::Subscription first = owner->event.Add([&] {
        ++calls;
        owner.reset();
    });
    engine::Subscription second = owner->event.Add([&] { ++calls; });
    owner->event.Raise();
    // Destroying the event does not cut short the raise under way, so the second handler still
    // runs.
    EXPECT_EQ(calls, 2);
}

}  // namespace
