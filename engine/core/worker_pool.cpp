/*
 * Runs queued jobs on a fixed set of threads that share one queue and one running count, both
 * under a single mutex. Submitting wakes one worker, which takes the oldest job, runs it outside
 * the lock and then signals those waiting for idle. Destruction stops and joins the workers before
 * it discards what is left in the queue.
 */
#include "engine/core/worker_pool.h"

#include "engine/core/log.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace engine {

WorkerPool::WorkerPool(std::size_t threads) {
    _threads.reserve(std::max<std::size_t>(1, threads));
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) {
        _threads.emplace_back([this](const std::stop_token& stop) { Work(stop); });
    }
}

WorkerPool::~WorkerPool() {
    // Stop is requested on all threads before the first join, so they wind down together and none
    // keeps taking jobs while another is joined.
    for (std::jthread& t : _threads) {
        t.request_stop();
    }
    for (std::jthread& t : _threads) {
        t.join();
    }
    // Destroyed outside the lock: a dropped job may release a task source, whose awaiters post.
    std::deque<std::function<void()>> dropped;
    {
        const std::scoped_lock lock(_mutex);
        dropped.swap(_jobs);
    }
}

void WorkerPool::Submit(std::function<void()> job) {
    if (!job) {
        return;
    }
    {
        const std::scoped_lock lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void WorkerPool::Work(const std::stop_token& stop) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            // Wakes for a job or a stop request, so an idle worker cannot hang the destructor.
            _wake.wait(lock, stop, [this] { return !_jobs.empty(); });
            if (stop.stop_requested()) {
                return;  // jobs not yet started are dropped by the destructor
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
            // Counted under the same lock as the pop; otherwise WaitIdle could see an empty queue
            // and no running job while this one is about to start.
            ++_running;
        }
        try {
            job();
        } catch (const std::exception& e) {
            log::Error("[WorkerPool] Job threw: {}", e.what());
        } catch (...) {
            log::Error("[WorkerPool] Job threw a non-standard exception");
        }
        job = nullptr;  // its captures go before the job counts as finished
        {
            const std::scoped_lock lock(_mutex);
            --_running;
        }
        _idle.notify_all();
    }
}

void WorkerPool::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && _running == 0; });
}

bool WorkerPool::WaitIdleFor(std::chrono::microseconds limit) {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, limit, [this] { return _jobs.empty() && _running == 0; });
}

WorkerPool& WorkerPool::Shared() {
    // A reported 0 (unknown) gives 4 threads, 6 gives 6 and 16 gives 8.
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 4u, 8u));
    return pool;
}

}  // namespace engine
