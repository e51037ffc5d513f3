/*
 * Drives the main-thread dispatcher with a hand-fed clock: jobs and timers are queued, RunPending
 * gets a chosen time, and its return value, the side effects and the captured log are compared
 * with what is expected. The dispatcher is reached through static calls, so its state would
 * outlive a test; the fixture binds it to the test's thread and resets it before and after each
 * one. Jobs capture test locals by reference, so they have to run or be dropped while those locals
 * live. The closing test turns to the worker pool and waits on a latch, because its jobs run in
 * real time.
 */
#include "engine/core/main_thread.h"

#include "engine/core/log.h"
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::BindToCurrentThread();
        MainThread::Reset();
    }
    void TearDown() override { MainThread::Reset(); }
};

TEST_F(MainThreadTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInPostOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            // `i` is copied because the loop and its thread are over when the job runs; the
            // vectors outlive both.
            MainThread::Post([&, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    // The join comes first, so all three posts have happened and the vectors need no lock. They
    // are still empty here because Post only queues.
    poster.join();
    EXPECT_TRUE(order.empty());

    EXPECT_EQ(MainThread::RunPending(0), 3U);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const auto id : ranOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(MainThreadTest, TimersFireOnTheFirstFrameAtOrAfterTheirTimeInDueOrder) {
    std::vector<std::string> fired;
    // Queued out of due order on purpose: the 0.05 timer must overtake this one, while the two 0.1
    // timers keep their own order.
    MainThread::PostAfter(0.1, [&] { fired.push_back("b@0.1"); });
    MainThread::PostAfter(0.05, [&] { fired.push_back("a@0.05"); });
    MainThread::PostAfter(0.1, [&] { fired.push_back("c@0.1"); });  // same time: post order

    std::vector<int> firedAtFrame;
    double now = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        // Summed like a frame loop's virtual clock, rounding included.
        now += kFrame;
        const std::size_t before = fired.size();
        MainThread::RunPending(now);
        for (std::size_t i = before; i < fired.size(); ++i) {
            firedAtFrame.push_back(frame);
        }
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"a@0.05", "b@0.1", "c@0.1"}));
    // Frame 3 is 3/60 = 0.05 s and frame 6 is 6/60 = 0.1 s. Rounding in the summed clock must not
    // push a timer on to frame 4 or 7.
    EXPECT_EQ(firedAtFrame, (std::vector<int>{3, 6, 6}));
}

TEST_F(MainThreadTest, TimerIsMeasuredFromTheLatestFrameTime) {
    MainThread::RunPending(10.0);
    bool fired = false;
    // The delay counts from 10.0, the time last given to RunPending, so this is due at 11.0: too
    // early at 10.5, on time at exactly 11.0.
    MainThread::PostAfter(1.0, [&] { fired = true; });
    MainThread::RunPending(10.5);
    EXPECT_FALSE(fired);
    MainThread::RunPending(11.0);
    EXPECT_TRUE(fired);
}

TEST_F(MainThreadTest, WorkPostedWhileRunningRunsInTheSameCallUpToTheCap) {
    int chained = 0;
    // The function captures itself by reference and posts copies of itself. Runs 1 to 4 each queue
    // one more and run 5 does not, so a single RunPending makes five runs.
    std::function<void()> chain = [&] {
        if (++chained < 5) {
            MainThread::Post(chain);
        }
    };
    MainThread::Post(chain);
    MainThread::RunPending(0);
    EXPECT_EQ(chained, 5);

    // A job that always re-posts itself must not hold the frame.
    log::Capture capture;
    int spins = 0;
    std::function<void()> forever = [&] {
        ++spins;
        MainThread::Post(forever);
    };
    MainThread::Post(forever);
    EXPECT_EQ(MainThread::RunPending(0), MainThread::kMaxWorkPerRun);
    EXPECT_EQ(spins, static_cast<int>(MainThread::kMaxWorkPerRun));
    // The last run allowed by the cap still posted its successor, so one job is left over for a
    // later call.
    EXPECT_EQ(MainThread::PendingCount(), 1U);
    EXPECT_EQ(capture.Count("[MainThread]", log::Level::Warning), 1U);
    MainThread::Reset();
    EXPECT_EQ(MainThread::PendingCount(), 0U);
}

TEST_F(MainThreadTest, ThrowingJobIsLoggedAndTheOthersStillRun) {
    log::Capture capture;
    std::vector<int> ran;
    MainThread::Post([&] { ran.push_back(1); });
    MainThread::Post([] { throw std::runtime_error("boom"); });
    // A zero delay is due in the same call, so the count below is three posts plus one timer. The
    // thrown int is no std::exception and has no message, hence the separate "non-standard" log
    // text.
    MainThread::PostAfter(0, [] { throw 7; });
    MainThread::Post([&] { ran.push_back(2); });
    EXPECT_EQ(MainThread::RunPending(0), 4U);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(capture.Count("boom", log::Level::Error), 1U);
    EXPECT_EQ(capture.Count("non-standard", log::Level::Error), 1U);
}

TEST_F(MainThreadTest, ResetDropsQueuedWorkAndTimersAndRewindsTheClock) {
    bool ran = false;
    MainThread::RunPending(5.0);
    MainThread::Post([&] { ran = true; });
    MainThread::PostAfter(1.0, [&] { ran = true; });
    MainThread::Reset();
    EXPECT_EQ(MainThread::Now(), 0.0);
    // 100.0 lies beyond both 1.0 and 6.0, so a timer that outlived the reset would fire whichever
    // clock it was measured from.
    EXPECT_EQ(MainThread::RunPending(100.0), 0U);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(MainThread::IsMainThread());
}

TEST_F(MainThreadTest, RunPendingOffTheMainThreadIsRefused) {
    bool threw = false;
    bool isMain = true;
    std::thread other([&] {
        isMain = MainThread::IsMainThread();
        // Caught inside the thread, since an exception leaving a thread function ends the process.
        try {
            MainThread::RunPending(0);
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    other.join();
    EXPECT_FALSE(isMain);
    EXPECT_TRUE(threw);
}

TEST(WorkerPoolTest, RunsJobsOnItsWorkersAndSurvivesAThrowingJob) {
    log::Capture capture;
    std::atomic<int> done{0};
    std::latch finished(3);
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    {
        WorkerPool pool(2);
        EXPECT_EQ(pool.Size(), 2U);
        pool.Submit([&] {
            // Counted down before the throw, because nothing after it runs; otherwise the wait for
            // three jobs would never end.
            finished.count_down();
            throw std::runtime_error("job failed");
        });
        for (int i = 0; i < 2; ++i) {
            pool.Submit([&] {
                offCaller = offCaller && std::this_thread::get_id() != caller;
                ++done;
                finished.count_down();
            });
        }
        finished.wait();
    }
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(offCaller);
    // The latch opens before the job throws, so the log is read only after the pool's scope has
    // closed.
    EXPECT_EQ(capture.Count("job failed", log::Level::Error), 1U);
}

}  // namespace
}  // namespace engine
