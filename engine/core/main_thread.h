#pragma once
// The main thread's dispatcher: work posted from any thread runs on the main thread when the frame
// loop calls RunPending, once per frame (tests call it directly with a fake time).
//
//   engine::MainThread::Post([] { ... });                 // next RunPending
//   engine::MainThread::PostAfter(0.5, [] { ... });       // first RunPending at or after Now() + 0.5
//
// Timers run on the clock the loop passes to RunPending: the unscaled clock, virtual (1/60 s per
// frame) when headless, so timed work is deterministic there. Task continuations arrive here too.

#include <cstddef>
#include <functional>

namespace engine {

class MainThread {
public:
    // Work run by one RunPending call at most; the rest waits for the next call, so a job that
    // keeps posting itself cannot hold a frame forever.
    static constexpr std::size_t kMaxWorkPerRun = 10'000;

    // Any thread. Runs in post order.
    static void Post(std::function<void()> work);
    // Any thread. Due at Now() + seconds; timers due in the same call run in due order, then in
    // post order. A timer set while RunPending runs fires on a later call.
    static void PostAfter(double seconds, std::function<void()> work);

    // Main thread only (the first call binds the calling thread if none is bound). Advances Now()
    // to `nowSeconds`, fires due timers, then runs posted work, including work posted meanwhile,
    // up to kMaxWorkPerRun. An exception thrown by one job is logged and the others go on.
    // Returns how many jobs ran.
    static std::size_t RunPending(double nowSeconds);

    // The time given to the latest RunPending (0 after Reset). Any thread.
    static double Now();

    static bool IsMainThread();
    static void BindToCurrentThread();

    // Drops queued work and timers and sets Now() back to 0; the bound thread stays bound.
    // Work dropped here is destroyed, not run (a task awaiting it ends as canceled).
    static void Reset();

    // Queued jobs and timers, for tests and diagnostics.
    static std::size_t PendingCount();
    static std::size_t TimerCount();
};

}  // namespace engine
