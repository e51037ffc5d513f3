#include "engine/core/main_thread.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <stdexcept>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A timer due at 0.1 s must fire on the frame whose virtual clock reads 6/60 s, though the sum of
// six frame steps may land a rounding error below it.
constexpr double kDueTolerance = 1e-9;

struct Timer {
    double due = 0;
    std::uint64_t order = 0;
    std::function<void()> work;
};

// Min-heap on (due, order).
bool Later(const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

struct Dispatcher {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    // Main thread only: the queue is swapped into it to run outside the lock. Kept between calls
    // because a fresh deque allocates even when empty, and this runs every frame.
    std::deque<std::function<void()>> batch;
    bool batchInUse = false;
    std::vector<Timer> timers;  // a heap, ordered by Later
    std::uint64_t nextOrder = 0;
    double now = 0;
    std::thread::id mainThread;
    bool warnedCap = false;
};

Dispatcher& D() {
    // Never destroyed: worker threads may still post while static destructors run at exit.
    static Dispatcher* const dispatcher = new Dispatcher();
    return *dispatcher;
}

void RunGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        log::Error("[MainThread] Posted work threw: {}", e.what());
    } catch (...) {
        log::Error("[MainThread] Posted work threw a non-standard exception");
    }
}

std::vector<Timer> TakeDueTimers(Dispatcher& d) {
    std::vector<Timer> due;
    while (!d.timers.empty() && d.timers.front().due <= d.now + kDueTolerance) {
        std::pop_heap(d.timers.begin(), d.timers.end(), Later);
        due.push_back(std::move(d.timers.back()));
        d.timers.pop_back();
    }
    return due;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
    if (!work) {
        return;
    }
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    d.queue.push_back(std::move(work));
}

void MainThread::PostAfter(double seconds, std::function<void()> work) {
    if (!work) {
        return;
    }
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    d.timers.push_back(Timer{.due = d.now + std::max(0.0, seconds), .order = d.nextOrder++, .work = std::move(work)});
    std::push_heap(d.timers.begin(), d.timers.end(), Later);
}

std::size_t MainThread::RunPending(double nowSeconds) {
    Dispatcher& d = D();
    std::vector<Timer> due;
    // Posted work that pumps the dispatcher itself gets a batch of its own.
    std::optional<std::deque<std::function<void()>>> nested;
    std::deque<std::function<void()>>& batch = d.batchInUse ? nested.emplace() : d.batch;
    const bool outermost = !d.batchInUse;
    d.batchInUse = true;
    struct Release {
        Dispatcher& d;
        bool outermost;
        ~Release() {
            if (outermost) {
                d.batchInUse = false;
            }
        }
    } release{d, outermost};
    {
        const std::scoped_lock lock(d.mutex);
        if (d.mainThread == std::thread::id{}) {
            d.mainThread = std::this_thread::get_id();
        } else if (d.mainThread != std::this_thread::get_id()) {
            throw std::logic_error("MainThread::RunPending called off the main thread; call BindToCurrentThread() "
                                   "on the thread that runs the frame loop");
        }
        d.now = nowSeconds;
        due = TakeDueTimers(d);
    }
    std::size_t ran = 0;
    for (const Timer& timer : due) {
        RunGuarded(timer.work);
        ++ran;
    }

    while (ran < kMaxWorkPerRun) {
        {
            const std::scoped_lock lock(d.mutex);
            if (d.queue.empty()) {
                break;
            }
            batch.swap(d.queue);
        }
        while (!batch.empty() && ran < kMaxWorkPerRun) {
            const std::function<void()> work = std::move(batch.front());
            batch.pop_front();
            RunGuarded(work);
            ++ran;
        }
    }
    if (ran < kMaxWorkPerRun) {
        return ran;
    }
    // Over the cap: what is left goes back ahead of anything posted since, keeping post order.
    const std::scoped_lock lock(d.mutex);
    d.queue.insert(d.queue.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    batch.clear();
    if (!d.queue.empty() && !d.warnedCap) {
        d.warnedCap = true;
        log::Warning("[MainThread] More than {} jobs in one frame; the rest wait for the next frame", kMaxWorkPerRun);
    }
    return ran;
}

double MainThread::Now() {
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    return d.now;
}

bool MainThread::IsMainThread() {
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    return d.mainThread == std::this_thread::get_id();
}

void MainThread::BindToCurrentThread() {
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    d.mainThread = std::this_thread::get_id();
}

void MainThread::Reset() {
    Dispatcher& d = D();
    // Destroying dropped work can post more (a coroutine frame destroyed cancels its task, whose
    // awaiters then post their resumption): drop in rounds until nothing is left.
    for (;;) {
        std::deque<std::function<void()>> queue;
        std::vector<Timer> timers;
        {
            const std::scoped_lock lock(d.mutex);
            d.now = 0;
            d.warnedCap = false;
            if (d.queue.empty() && d.timers.empty()) {
                return;
            }
            queue.swap(d.queue);
            timers.swap(d.timers);
        }
    }
}

std::size_t MainThread::PendingCount() {
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    return d.queue.size();
}

std::size_t MainThread::TimerCount() {
    Dispatcher& d = D();
    const std::scoped_lock lock(d.mutex);
    return d.timers.size();
}

}  // namespace engine
