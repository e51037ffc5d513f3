/*
 * Exercises tasks and coroutines against a main-thread dispatcher whose clock the tests move by
 * hand. Delays depend on that virtual clock, while worker jobs finish in real time, so the fixture
 * has one way to advance frames and others to wait for workers with or without running the
 * dispatcher. A coroutine runs on its caller until it awaits an unfinished task; its resumption is
 * then queued and runs on a later dispatch. The dispatcher is static state shared by the fixture's
 * tests, so it is reset around each one, and table-driven tests that use the clock also rewind it
 * per case.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

using namespace std::chrono_literals;

// Drives the dispatcher the way the headless frame loop does: 1/60 s of virtual time per frame.
class TaskTest : public ::testing::Test {
protected:
    // The dispatcher is static and outlives the fixture object, so work queued by one test must be
    // cleared before the next. Binding to this thread is what lets the tests compare a resumed
    // coroutine's thread with their own.
    void SetUp() override {
        MainThread::BindToCurrentThread();
        MainThread::Reset();
    }
    void TearDown() override { MainThread::Reset(); }

    // The clock moves before the dispatch, so a 1 ms delay begun at time 0 is already due in frame
    // 1, when the clock shows about 16.7 ms.
    void Frame() {
        ++frame;
        now += 1.0 / 60.0;
        MainThread::RunPending(now);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Worker threads finish in real time: this pumps the current frame's work, without advancing the
    // clock, until `task` is done (bounded, so a hang fails the test instead of stalling it).
    template <typename T>
    void PumpUntilDone(const Task<T>& task) {
        // The deadline uses the real clock because virtual time stands still here.
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!task.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            // Passing the same time again runs queued resumptions but makes no further delay due,
            // so waiting for a worker does not shift the frame a test expects.
            MainThread::RunPending(now);
            std::this_thread::yield();
        }
        // A fatal assertion returns only from this helper, not from the test. After a timeout the
        // caller carries on, and asking the unfinished task for its result throws
        // std::logic_error.
        ASSERT_TRUE(task.IsDone()) << "task still running after 10 s";
    }
    // Leaves the dispatcher alone, so an awaiting coroutine stays suspended with its resumption
    // queued. Tests use this to look at the state between a worker's completion and the next
    // dispatch, or to fix the frame in which the resumption runs.
    template <typename T>
    static void WaitWithoutPumping(const Task<T>& task) {
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!task.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(task.IsDone());
        // Virtual frames take no real time: let the worker finish the task's continuations (which
        // post the resumptions) before the next frame looks.
        WorkerPool::Shared().WaitIdle();
    }

    // Frames run so far. Tests that loop over cases set it back to 0 together with the clock and a
    // dispatcher reset, as the expected frame numbers count from there.
    int frame = 0;
    // Virtual time in seconds, handed to the dispatcher on each pump.
    double now = 0;
};

// ---- Coroutines and threads ------------------------------------------------------------------

struct ThreadTrace {
    std::thread::id before;
    std::thread::id worker;
    std::thread::id after;
};

// The first id is taken before any suspension, so it is the caller's thread. The last is taken
// after the await, so it shows which thread resumed the coroutine.
Task<ThreadTrace> TraceThreads(Task<std::thread::id> work) {
    ThreadTrace trace{.before = std::this_thread::get_id()};
    trace.worker = co_await work;
    trace.after = std::this_thread::get_id();
    co_return trace;
}

TEST_F(TaskTest, AwaitingWorkerResumesOnTheMainThreadNotTheWorker) {
    std::promise<void> gate;
    // A shared_future can be copied, so the job keeps its own handle on the gate.
    auto released = gate.get_future().share();
    auto work = RunOnWorker([released] {
        released.wait();  // finishing before the await would skip the suspension under test
        return std::this_thread::get_id();
    });
    const Task<ThreadTrace> traced = TraceThreads(work);

    // The gate opens only after the coroutine has suspended on the job. The wait that follows does
    // not pump, so a finished coroutine at this point could only have been resumed by the worker.
    gate.set_value();
    WaitWithoutPumping(work);
    EXPECT_FALSE(traced.IsDone()) << "resumed on the completing thread instead of through the dispatcher";

    PumpUntilDone(traced);
    const ThreadTrace trace = traced.Result();
    EXPECT_EQ(trace.before, std::this_thread::get_id());
    EXPECT_NE(trace.worker, std::this_thread::get_id());
    EXPECT_EQ(trace.after, std::this_thread::get_id());
}

// The flag is a reference and is written only before the first await. A caller may therefore let
// its bool go out of scope while the coroutine is suspended; the tasks are taken by value and live
// in the coroutine frame.
Task<int> AddWhenReady(bool& started, Task<int> a, Task<int> b) {
    started = true;
    const int x = co_await a;
    const int y = co_await b;
    co_return x + y;
}

TEST_F(TaskTest, CoroutineRunsEagerlyAndGoesStraightThroughFinishedTasks) {
    bool started = false;
    const auto sum = AddWhenReady(started, FromResult(2), FromResult(3));
    EXPECT_TRUE(started);
    ASSERT_TRUE(sum.IsDone()) << "awaiting a finished task must not suspend";
    EXPECT_EQ(sum.Result(), 5);

    const TaskSource<int> late;
    started = false;
    // The first await passes straight through its finished task and the second suspends, so the
    // flag is set although the sum is still pending.
    const auto pending = AddWhenReady(started, FromResult(1), late.GetTask());
    EXPECT_TRUE(started);
    EXPECT_FALSE(pending.IsDone());
    late.SetResult(10);
    EXPECT_FALSE(pending.IsDone()) << "resumes on the next dispatch, not inside SetResult";
    Frame();
    EXPECT_EQ(pending.Result(), 11);
}

TEST_F(TaskTest, ManyWorkersCompletingWhileContinuationsAttach) {
    // Completions race the awaiters attaching their continuations; every one must resume once.
    constexpr int kCount = 200;
    std::vector<Task<int>> sums;
    for (int i = 0; i < kCount; ++i) {
        // This bool dies at the end of each iteration while the coroutine may still be waiting,
        // which works because the coroutine does not touch it after its first await.
        bool started = false;
        sums.push_back(AddWhenReady(started, RunOnWorker([i] { return i; }), RunOnWorker([] { return 1; })));
    }
    const Task<void> all = WhenAll(sums);
    PumpUntilDone(all);
    long total = 0;
    for (const auto& s : sums) {
        total += s.Result();
    }
    // The first jobs give 0 to 199, which add up to 19900, and the second jobs add 1 for each of
    // the 200 pairs, so the total is 20100. A lost resumption would leave a sum unfinished and the
    // pump would time out.
    EXPECT_EQ(total, kCount * (kCount - 1) / 2 + kCount);
}

// ---- Faults and cancellation -----------------------------------------------------------------

Task<int> Forward(Task<int> inner) { co_return co_await inner; }

TEST_F(TaskTest, FaultsAndCancellationsSurfaceAsExceptionsWhenAwaited) {
    struct Case {
        const char* name;
        // A factory rather than a ready task, so a worker job starts inside its own case and not
        // while the table is being built.
        std::function<Task<int>()> make;
        TaskStatus status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"value", [] { return FromResult(4); }, TaskStatus::Succeeded, ""},
        {"source fault", [] { return FromException<int>(std::make_exception_ptr(std::runtime_error("bad table"))); },
         TaskStatus::Faulted, "bad table"},
        {"source canceled", [] { return FromCanceled<int>(); }, TaskStatus::Canceled, "The operation was canceled."},
        {"worker throws", [] { return RunOnWorker([]() -> int { throw std::runtime_error("read failed"); }); },
         TaskStatus::Faulted, "read failed"},
        {"worker cancels", [] { return RunOnWorker([]() -> int { throw TaskCanceled("read canceled"); }); }, TaskStatus::Canceled,
         "read canceled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Task<int> outer = Forward(c.make());
        PumpUntilDone(outer);
        EXPECT_EQ(outer.Status(), c.status);
        switch (c.status) {
            case TaskStatus::Succeeded: EXPECT_EQ(outer.Result(), 4); break;
            case TaskStatus::Faulted: {
                EXPECT_THROW(static_cast<void>(outer.Result()), std::runtime_error);
                // Cancellation is caught ahead of std::runtime_error so that it cannot be taken
                // for the fault if it matches both. Asking for the result again is fine: the
                // stored exception is thrown on each call.
                try {
                    static_cast<void>(outer.Result());
                } catch (const TaskCanceled&) {
                    ADD_FAILURE() << "a fault must not read as a cancellation";
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(e.what(), c.message);
                }
                break;
            }
            case TaskStatus::Canceled: {
                try {
                    static_cast<void>(outer.Result());
                    ADD_FAILURE() << "expected TaskCanceled";
                } catch (const TaskCanceled& e) {
                    EXPECT_EQ(e.what(), c.message);
                }
                // A canceled task also carries an exception, unlike a running one, whose error is
                // null.
                EXPECT_NE(outer.Error(), nullptr);
                break;
            }
            case TaskStatus::Running: break;
        }
    }
}

TEST_F(TaskTest, MisuseNamesTheFix) {
    const TaskSource<int> source;
    const Task<int> task = source.GetTask();
    // Reading the result does not block: on a running task it throws std::logic_error. The
    // default-constructed task below belongs to no source, and even asking whether it is done
    // throws.
    EXPECT_THROW(static_cast<void>(task.Result()), std::logic_error);
    EXPECT_EQ(task.Error(), nullptr);
    EXPECT_THROW(static_cast<void>(Task<int>().IsDone()), std::logic_error);

    // The first outcome is final. Later Try calls return false, the plain setter throws, and the
    // stored 1 stays as it was.
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_THROW(source.SetResult(2), std::logic_error);
    EXPECT_EQ(task.Result(), 1);
}

TEST_F(TaskTest, DroppingEverySourceCancelsTheTaskSoAwaitersDoNotHang) {
    Task<int> awaiter;
    {
        // Both sources stand for the same task, so it is canceled only when the last of them goes
        // at the end of this block. The awaiter holds just the task, which does not keep it
        // pending.
        const TaskSource<int> source;
        const TaskSource<int> copy = source;
        awaiter = Forward(source.GetTask());
    }
    // The cancellation queues the awaiter's resumption, so a dispatch is needed before its own
    // status changes.
    Frame();
    EXPECT_EQ(awaiter.Status(), TaskStatus::Canceled);
}

// Shows when a coroutine frame's locals are destroyed. The flag must outlive the frame, since the
// destructor writes through the pointer.
struct SetOnDestroy {
    bool* flag;
    ~SetOnDestroy() { *flag = true; }
};

Task<int> HoldsALocal(bool& destroyed, Task<int> inner) {
    const SetOnDestroy guard{&destroyed};
    co_return co_await inner;
}

TEST_F(TaskTest, ResetDestroysSuspendedCoroutinesAndCancelsTheirTasks) {
    bool destroyed = false;
    const TaskSource<int> source;
    const auto task = HoldsALocal(destroyed, source.GetTask());
    source.SetResult(1);  // its resumption is now queued
    // Drops the queued resumption before it can run. The awaited source has succeeded with 1, yet
    // the coroutine never reads it and its own task ends canceled.
    MainThread::Reset();
    EXPECT_TRUE(destroyed) << "a dropped resumption must free the coroutine frame";
    EXPECT_EQ(task.Status(), TaskStatus::Canceled);
}

Task<void> FailsLater(Task<void> wait) {
    co_await wait;
    throw std::runtime_error("nobody is listening");
}

TEST_F(TaskTest, UnobservedFaultDoesNotEndTheProcess) {
    bool destroyed = false;
    {
        // The returned handle is dropped while the coroutine is still suspended. Its 50 ms are up
        // around frame 3, well inside the 10 frames below, so it throws when nobody can observe
        // the fault.
        static_cast<void>(FailsLater(Delay(50)));
        static_cast<void>(RunOnWorker([]() -> int { throw std::runtime_error("ignored"); }));
        // The awaited task has already failed, so the coroutine throws without suspending and its
        // guard is destroyed during this call.
        static_cast<void>(HoldsALocal(destroyed, FromException<int>(std::make_exception_ptr(std::bad_alloc()))));
    }
    Frames(10);
    EXPECT_TRUE(destroyed);
}

// ---- Delay -----------------------------------------------------------------------------------

TEST_F(TaskTest, DelayEndsOnTheFrameItsTimeIsReached) {
    struct Case {
        int ms;
        int frame;  // the frame that completes it; 0: already done
    };
    // A delay ends on the first frame whose time reaches it: 100 ms is 6 frames of 1/60 s, 1000 ms
    // is 60, and 1 ms still needs one whole frame. Zero and negative delays are complete when
    // returned, so the loop below runs no frame for them.
    for (const Case c : {Case{100, 6}, Case{1000, 60}, Case{1, 1}, Case{0, 0}, Case{-5, 0}}) {
        SCOPED_TRACE(c.ms);
        MainThread::Reset();
        frame = 0;
        now = 0;
        const Task<void> delay = Delay(c.ms);
        while (!delay.IsDone() && frame < 200) {
            Frame();
        }
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(delay.Status(), TaskStatus::Succeeded);
    }
}

TEST_F(TaskTest, DelayCanceledEarlyEndsCanceledAtOnceNotAfterItsTime) {
    std::stop_source stop;
    const Task<void> delay = Delay(120'000, stop.get_token());
    // The task is a parameter and not a capture on purpose: parameters are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the end of this
    // statement.
    const Task<void> awaiting = [](Task<void> d) -> Task<void> { co_await d; }(delay);
    Frames(3);
    EXPECT_FALSE(delay.IsDone());

    // The stop comes from another thread and the join makes sure it has finished. The delay is
    // canceled by then, but the coroutine awaiting it changes only with the next frame on the main
    // thread.
    std::thread([&] { stop.request_stop(); }).join();
    EXPECT_EQ(delay.Status(), TaskStatus::Canceled) << "ends when the token stops, not on a later frame";
    EXPECT_THROW(delay.Result(), TaskCanceled);
    Frame();
    EXPECT_EQ(awaiting.Status(), TaskStatus::Canceled);

    const Task<void> late = Delay(100, stop.get_token());
    EXPECT_EQ(late.Status(), TaskStatus::Canceled) << "a stopped token cancels a new delay at once";
}

// ---- The time-limit shape: a sign-in against a cancellable delay -----------------------------

Task<std::optional<int>> WithTimeLimit(Task<std::optional<int>> signIn, int timeoutMs, std::string tag,
                                       std::stop_token token) {
    try {
        const Task<void> delay = Delay(timeoutMs, std::move(token));
        // WhenAny gives the position of the first task to end in any state, and 0 is the sign-in.
        // A stopped token ends the delay as canceled, which also gives 1, so that case is logged
        // as a timeout and does not reach the handler below.
        if (co_await WhenAny(signIn, delay) != 0) {
            log::Error("[Login][Auth][{}] Timeout!", tag);
            co_return std::nullopt;
        }
        // The status is checked first because reading the result of a failed or canceled sign-in
        // would throw. Both become an empty result with no log line.
        if (signIn.Status() != TaskStatus::Succeeded) {
            co_return std::nullopt;
        }
        co_return signIn.Result();
    } catch (const TaskCanceled& e) {
        log::Error("[OperationCanceledException][{}] {}", tag, e.what());
        co_return std::nullopt;
    }
}

TEST_F(TaskTest, TimeLimitGivesTheSignInOrNothing) {
    enum class Outcome { User, Fault, Cancel };
    struct Case {
        const char* name;
        int signInFrame;  // the sign-in ends then; 0: it never ends while we look
        Outcome outcome;
        int stopFrame;    // the shared token stops then; 0: never
        std::optional<int> expected;
        int doneFrame;
        bool timeoutLogged;
    };
    // 100 ms is frame 6.
    const std::vector<Case> cases = {
        {"sign-in wins", 2, Outcome::User, 0, 42, 2, false},
        {"delay wins", 0, Outcome::User, 0, std::nullopt, 6, true},
        {"sign-in after the time is ignored", 9, Outcome::User, 0, std::nullopt, 6, true},
        {"sign-in fails", 3, Outcome::Fault, 0, std::nullopt, 3, false},
        {"sign-in canceled", 3, Outcome::Cancel, 0, std::nullopt, 3, false},
        {"token stops first", 0, Outcome::User, 2, std::nullopt, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThread::Reset();
        frame = 0;
        now = 0;
        log::Capture capture;
        std::stop_source stop;
        std::promise<void> gate;
        auto released = gate.get_future().share();
        // The job blocks until the gate opens, so the test decides in which virtual frame the
        // sign-in ends, however fast the worker is.
        const auto signIn = RunOnWorker([released, outcome = c.outcome]() -> std::optional<int> {
            released.wait();
            if (outcome == Outcome::Fault) {
                throw std::runtime_error("refused");
            }
            if (outcome == Outcome::Cancel) {
                throw TaskCanceled();
            }
            return 42;
        });
        const auto limited = WithTimeLimit(signIn, 100, "Platform", stop.get_token());

        int doneAt = 0;
        // Twelve frames run past both the time limit at frame 6 and the late sign-in at frame 9,
        // so a late answer has the chance to disturb the result.
        for (int f = 1; f <= 12; ++f) {
            if (f == c.signInFrame) {
                gate.set_value();
                // Waiting here gets the resumption queued before this frame's dispatch, so a
                // sign-in released in frame 2 completes the limited task in frame 2 and not in
                // some later one.
                WaitWithoutPumping(signIn);
            }
            if (f == c.stopFrame) {
                stop.request_stop();
            }
            Frame();
            if (doneAt == 0 && limited.IsDone()) {
                doneAt = f;
                EXPECT_EQ(limited.Result(), c.expected);
            }
        }
        EXPECT_EQ(doneAt, c.doneFrame);
        EXPECT_EQ(limited.Result(), c.expected) << "a late sign-in must not change the outcome";
        EXPECT_EQ(capture.Count("[Login][Auth][Platform] Timeout!", log::Level::Error), c.timeoutLogged ? 1U : 0U);
        if (c.signInFrame == 0) {
            // In these cases the loop never opened the gate. Without this the job would block on
            // and the wait below would run into its 10 s limit.
            gate.set_value();  // let the worker go
        }
        WaitWithoutPumping(signIn);
    }
}

// ---- Attempts sharing one cancellation source, run side by side ------------------------------

// One step of a start-up: tries `attempts` times, each a timed read that gives false, and gives up
// at once with false when the shared token stops.
Task<bool> InitWithAttempts(int attempts, std::string tag, int readMs, std::stop_token token) {
    // The handler surrounds the whole loop, so one cancellation ends all remaining attempts and
    // skips the final failure message. It turns into a plain false, and a caller sees a task that
    // succeeded.
    try {
        for (int i = 1; i <= attempts; ++i) {
            log::Info("[Login][{}] Attempt: {}", tag, i);
            co_await Delay(readMs, token);
            // The token is not passed to the read, so a stop that arrives while the worker runs is
            // noticed only at the next attempt's delay.
            const bool ok = co_await RunOnWorker([] { return false; });
            if (ok) {
                co_return true;
            }
        }
        log::Error("[Login][{}] Failed", tag);
        co_return false;
    } catch (const TaskCanceled& e) {
        log::Error("[OperationCanceledException][{}] {}", tag, e.what());
        co_return false;
    }
}

TEST_F(TaskTest, AttemptsStopMidwayWhenTheSharedSourceIsCanceled) {
    log::Capture capture;
    std::stop_source stop;
    const auto config = InitWithAttempts(3, "Config", 500, stop.get_token());
    const auto database = InitWithAttempts(3, "Database", 700, stop.get_token());
    const Task<void> both = WhenAll(config, database);

    // Config's first read ends at frame 30, Database's at 42; stop during the second attempts.
    for (int f = 1; f <= 50; ++f) {
        Frame();
        WorkerPool::Shared().WaitIdle();  // each read's answer lands before the next frame
        if (capture.Count("[Login][Database] Attempt: 2") == 1 && capture.Count("[Login][Config] Attempt: 2") == 1) {
            break;
        }
    }
    ASSERT_EQ(capture.Count("[Login][Database] Attempt: 2"), 1U);
    EXPECT_FALSE(both.IsDone());

    stop.request_stop();
    // The stop has canceled both delays, and one dispatch resumes the two coroutines so they can
    // handle it.
    Frame();
    ASSERT_TRUE(both.IsDone());
    // Each step caught its own cancellation and returned false, so the combined task sees two
    // successes.
    EXPECT_EQ(both.Status(), TaskStatus::Succeeded);
    EXPECT_FALSE(config.Result());
    EXPECT_FALSE(database.Result());
    EXPECT_EQ(capture.Count("[OperationCanceledException][Config] The operation was canceled.", log::Level::Error), 1U);
    EXPECT_EQ(capture.Count("[OperationCanceledException][Database]", log::Level::Error), 1U);
    EXPECT_EQ(capture.Count("Attempt: 3"), 0U);
    EXPECT_EQ(capture.Count("Failed"), 0U);

    // A rerun with the same, now stopped, token ends on the spot.
    const auto rerun = InitWithAttempts(3, "Config", 500, stop.get_token());
    ASSERT_TRUE(rerun.IsDone());
    EXPECT_FALSE(rerun.Result());
}

TEST_F(TaskTest, AttemptsRunOutWithoutCancellation) {
    log::Capture capture;
    const auto config = InitWithAttempts(3, "Config", 100, {});
    // Three reads of 100 ms take about 18 frames, so 40 leaves room. The empty token never stops,
    // which leaves running out of attempts as the way to end.
    for (int f = 1; f <= 40 && !config.IsDone(); ++f) {
        Frame();
        // With no timer pending the coroutine is waiting for a worker's answer, which takes real
        // time. Pumping at the current time until the next delay starts keeps that wait from using
        // up the frame budget.
        if (!config.IsDone() && MainThread::TimerCount() == 0) {
            PumpUntilDone(FromResult(0));
            // Between a read and the next attempt the worker's answer is on its way.
            while (!config.IsDone() && MainThread::TimerCount() == 0) {
                MainThread::RunPending(now);
                std::this_thread::yield();
            }
        }
    }
    ASSERT_TRUE(config.IsDone());
    EXPECT_FALSE(config.Result());
    EXPECT_EQ(capture.Count("[Login][Config] Attempt: "), 3U);
    EXPECT_EQ(capture.Count("[Login][Config] Failed", log::Level::Error), 1U);
}

// ---- WhenAny and WhenAll ---------------------------------------------------------------------

TEST_F(TaskTest, WhenAnyOfMixedTypesGivesTheFirstToFinishInAnyState) {
    const TaskSource<int> a;
    const TaskSource<std::string> b;
    const TaskSource<void> c;
    const auto first = WhenAny(a.GetTask(), b.GetTask(), c.GetTask());
    EXPECT_FALSE(first.IsDone());
    c.SetException(std::make_exception_ptr(std::runtime_error("c failed")));
    // No frame is needed here: the combined task ends within the call that finishes the input,
    // unlike a coroutine awaiting it.
    ASSERT_TRUE(first.IsDone());
    EXPECT_EQ(first.Result(), 2U) << "a fault counts as finishing";
    a.SetResult(1);
    EXPECT_EQ(first.Result(), 2U);

    // The delay is still running, so position 0 is passed over and the first finished argument is
    // at position 1, ahead of the completed task at 2.
    EXPECT_EQ(WhenAny(Delay(1000), FromResult(1), CompletedTask()).Result(), 1U) << "finished ones win in argument order";
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndReportsTheFirstFault) {
    using Finish = std::function<void(const TaskSource<int>&)>;
    const Finish ok = [](const TaskSource<int>& s) { s.SetResult(1); };
    const Finish cancel = [](const TaskSource<int>& s) { s.SetCanceled(); };
    const auto fail = [](const char* what) {
        return Finish([what](const TaskSource<int>& s) { s.SetException(std::make_exception_ptr(std::runtime_error(what))); });
    };
    struct Case {
        const char* name;
        // In the last case task 2 fails first in time with "third" and task 0 fails last with
        // "first". The expected fault is "first", so argument order decides and not the order of
        // finishing.
        std::vector<Finish> finishInOrder;  // applied to tasks 2, 1, 0: the last task finishes first
        TaskStatus status;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"all succeed", {ok, ok, ok}, TaskStatus::Succeeded, ""},
        {"one canceled", {ok, cancel, ok}, TaskStatus::Canceled, ""},
        {"fault beats cancel", {cancel, ok, fail("second")}, TaskStatus::Faulted, "second"},
        {"first fault by position", {fail("third"), ok, fail("first")}, TaskStatus::Faulted, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each element is constructed on its own and so has its own task; copies of one source
        // would all share a single task.
        const std::vector<TaskSource<int>> sources(3);
        std::vector<Task<int>> tasks;
        for (const auto& s : sources) {
            tasks.push_back(s.GetTask());
        }
        const Task<void> all = WhenAll(tasks);
        for (std::size_t i = 0; i < 3; ++i) {
            // Checked before each finish, so a fault or cancellation that comes early must not end
            // the combined task while others are still running.
            EXPECT_FALSE(all.IsDone());
            c.finishInOrder[i](sources[2 - i]);
        }
        ASSERT_TRUE(all.IsDone());
        EXPECT_EQ(all.Status(), c.status);
        if (c.status == TaskStatus::Faulted) {
            try {
                all.Result();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), c.fault);
            }
        }
    }
    // With nothing to wait for, the combined task is done at once.
    EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).IsDone());
}

TEST(CombinedErrorTest, KeepsEveryErrorAndNamesTheFirst) {
    const CombinedError error(
        {std::make_exception_ptr(std::runtime_error("timeout")), std::make_exception_ptr(std::logic_error("other"))});
    EXPECT_EQ(error.Errors().size(), 2U);
    // The text is a fixed sentence with the first error's message in brackets. The second error
    // does not appear in it but is still counted in the list.
    EXPECT_EQ(std::string(error.what()), "One or more errors occurred. (timeout)");
}

}  // namespace
}  // namespace engine
