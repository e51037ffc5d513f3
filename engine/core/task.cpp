/*
 * Implements the shared state behind tasks and the operations built on it: resuming coroutines on
 * the main thread, waiting for one or all of several tasks, and timed delays. A state finishes
 * once, under its lock, and then runs its queued continuations outside the lock on the finishing
 * thread. The joins and delays are continuations or callbacks that race to finish a source, where
 * the first one wins and the later attempts have no effect.
 */
#include "engine/core/task.h"

#include "engine/core/log.h"

#include <atomic>

namespace engine {

namespace {

std::string CombinedMessage(const std::vector<std::exception_ptr>& errors) {
    std::string first = "unknown error";
    if (!errors.empty() && errors.front()) {
        try {
            std::rethrow_exception(errors.front());
        } catch (const std::exception& e) {
            first = e.what();
        } catch (...) {
        }
    }
    return "One or more errors occurred. (" + first + ")";
}

// The error must not be null, since rethrowing a null pointer is undefined; TrySetError checks
// that first.
bool IsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TaskCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// The base class is initialised before the member, so the message is built while `errors` is still
// intact.
CombinedError::CombinedError(std::vector<std::exception_ptr> errors)
    : std::runtime_error(CombinedMessage(errors)), _errors(std::move(errors)) {}

namespace detail {

std::exception_ptr StateBase::Error() const {
    if (!IsDone()) {
        return nullptr;
    }
    // Written before the status was published and never again.
    return _error;
}

// The check and the push share the lock under which TryFinish publishes and takes the list, so a
// continuation is either in that list or sees the task done, and is not lost. When the task is
// already done, `fn` runs at once on the caller's thread and its exceptions reach the caller.
void StateBase::OnDone(std::function<void()> fn) {
    {
        const std::scoped_lock lock(_mutex);
        if (!IsDone()) {
            _continuations.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

bool StateBase::TrySetError(std::exception_ptr error) {
    if (!error) {
        throw std::invalid_argument("engine::TaskSource::SetException needs an error");
    }
    // An error of type TaskCanceled ends the task as canceled, not as faulted.
    const TaskStatus status = IsCancellation(error) ? TaskStatus::Canceled : TaskStatus::Faulted;
    return TryFinish(status, std::move(error), [] {});
}

bool StateBase::TrySetCanceled(std::exception_ptr error) {
    if (IsDone()) {
        return false;  // spares building the error
    }
    if (!error) {
        error = std::make_exception_ptr(TaskCanceled());
    }
    return TryFinish(TaskStatus::Canceled, std::move(error), [] {});
}

// Exactly one call gets true. If `store` throws, the status is untouched and the task can still be
// finished.
bool StateBase::TryFinish(TaskStatus status, std::exception_ptr error, const std::function<void()>& store) {
    std::vector<std::function<void()>> continuations;
    {
        const std::scoped_lock lock(_mutex);
        if (IsDone()) {
            return false;
        }
        store();
        _error = std::move(error);
        // Published last, with release order, so that a thread which sees the task done without
        // taking the lock also sees the result and the error.
        _status.store(status, std::memory_order_release);
        continuations.swap(_continuations);
    }
    // Run after the lock is released, so that a continuation may use this same state. One that
    // throws a standard exception is logged and the rest still run.
    for (const auto& fn : continuations) {
        try {
            fn();
        } catch (const std::exception& e) {
            log::Error("[Task] Continuation threw: {}", e.what());
        }
    }
    return true;
}

namespace {

// Owns a suspended coroutine until it is resumed; a resumption that is dropped destroys the frame.
class Resumer {
public:
    explicit Resumer(std::coroutine_handle<> h) : _handle(h) {}
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    ~Resumer() {
        if (_handle) {
            _handle.destroy();
        }
    }
    // The handle is emptied before resuming, because the coroutine may run to its end and free its
    // frame; the destructor must not destroy it again. Call this once only.
    void Resume() { std::exchange(_handle, {}).resume(); }

private:
    std::coroutine_handle<> _handle;
};

}  // namespace

void ResumeOnMainThread(StateBase& awaited, std::coroutine_handle<> h) {
    auto resumer = std::make_shared<Resumer>(h);
    // Nothing may touch the frame after this call: the resumption can run on the main thread before
    // it returns.
    awaited.OnDone([resumer = std::move(resumer)] { MainThread::Post([resumer] { resumer->Resume(); }); });
}

Task<std::size_t> WhenAnyOf(std::vector<std::shared_ptr<StateBase>> states) {
    if (states.empty()) {
        throw std::invalid_argument("engine::WhenAny needs at least one task");
    }
    const TaskSource<std::size_t> source;
    Task<std::size_t> winner = source.GetTask();
    // Stops registering once there is a winner. If tasks 1 and 2 are already done and task 0 is
    // not, the result is 1. A task that failed or was canceled wins just the same.
    for (std::size_t i = 0; i < states.size() && !winner.IsDone(); ++i) {
        states[i]->OnDone([source, i] { source.TrySetResult(i); });
    }
    return winner;
}

namespace {

struct Join {
    std::vector<std::shared_ptr<StateBase>> states;
    std::atomic<std::size_t> left{0};
    TaskSource<void> source;

    // Runs once all tasks are done. A fault outranks a cancellation whatever their order, and
    // among several faults the lowest index gives the error, not the earliest in time.
    void Finish() const {
        for (const auto& s : states) {
            if (s->Status() == TaskStatus::Faulted) {
                source.TrySetException(s->Error());
                return;
            }
        }
        for (const auto& s : states) {
            if (s->Status() == TaskStatus::Canceled) {
                source.TrySetCanceled();
                return;
            }
        }
        source.TrySetResult();
    }
};

}  // namespace

Task<void> WhenAllOf(std::vector<std::shared_ptr<StateBase>> states) {
    if (states.empty()) {
        return CompletedTask();
    }
    auto join = std::make_shared<Join>();
    join->states = std::move(states);
    // Set in full before the first OnDone, which may run its continuation at once; counting up
    // along the way could reach zero too early.
    join->left = join->states.size();
    Task<void> all = join->source.GetTask();
    // Each continuation holds the join, and the join holds each task: the cycle ends as each finishes.
    for (const auto& s : std::vector(join->states)) {
        s->OnDone([join] {
            // fetch_sub returns the value before the subtraction: three tasks see 3, 2 and 1, and
            // the one that sees 1 finishes the join.
            if (join->left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                join->Finish();
            }
        });
    }
    return all;
}

}  // namespace detail

Task<void> CompletedTask() {
    const TaskSource<void> source;
    source.SetResult();
    return source.GetTask();
}

namespace {

struct CancelOnStop {
    TaskSource<void> source;
    // Runs on the thread that requests the stop, along with the task's continuations. An exception
    // leaving a stop callback would end the program, hence the catch-all.
    void operator()() const noexcept {
        try {
            source.TrySetCanceled();
        } catch (...) {
            // Only allocation can fail here.
        }
    }
};

struct PendingDelay {
    TaskSource<void> source;
    std::optional<std::stop_callback<CancelOnStop>> onStop;  // dropped when the time is up
};

}  // namespace

Task<void> Delay(int milliseconds, std::stop_token token) {
    // Checked before the duration, so a stopped token gives a canceled task even for a delay of 0.
    if (token.stop_requested()) {
        return FromCanceled<void>();
    }
    if (milliseconds <= 0) {
        return CompletedTask();
    }
    auto pending = std::make_shared<PendingDelay>();
    Task<void> task = pending->source.GetTask();
    if (token.stop_possible()) {
        // Runs the callback here and now if the token was stopped since the check above.
        pending->onStop.emplace(token, CancelOnStop{pending->source});
        // Already canceled, so no timer is posted.
        if (task.IsDone()) {
            return task;
        }
    }
    MainThread::PostAfter(milliseconds / 1000.0, [pending] {
        // Does nothing if the delay was canceled meanwhile. The timer itself is not withdrawn and
        // keeps `pending` alive until it fires.
        pending->source.TrySetResult();
        pending->onStop.reset();
    });
    return task;
}

}  // namespace engine
