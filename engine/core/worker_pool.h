#pragma once
// A small fixed pool of worker threads for blocking work (sign-in, network reads, file loads).
// Jobs run in submission order on whichever worker is free. The shared pool lives until the process
// ends; its destructor waits for the jobs already running and drops the ones not yet started.
// Most code goes through engine::RunOnWorker (task.h) rather than submitting here directly.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace detail {
// True on the main thread of an App made with AppOptions::inlineWork: work meant for another
// thread then runs where it is asked for.
bool RunWorkInline();
}  // namespace detail

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. A job that throws is logged; the worker goes on.
    void Submit(std::function<void()> job);
    std::size_t Size() const { return _threads.size(); }
    // Blocks until no job is queued or running. Tests use it to make worker completions land
    // between two frames; a job that waits on the caller would deadlock it.
    void WaitIdle();
    // The same, giving up after `limit`; true when the pool went idle.
    bool WaitIdleFor(std::chrono::microseconds limit);

    // The process-wide pool: 4 to 8 workers (at least 4 since a few jobs may block for seconds at a time).
    static WorkerPool& Shared();

private:
    void Work(const std::stop_token& stop);

    std::mutex _mutex;
    std::condition_variable_any _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;  // guarded by _mutex
    std::size_t _running = 0;                 // guarded by _mutex
    std::vector<std::jthread> _threads;       // last member: joined before the queue goes
};

}  // namespace engine
