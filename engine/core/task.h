#pragma once
// Tasks: results that arrive later, possibly from another thread, with cancellation.
//
//   engine::Task<std::optional<UserInfo>> SignIn(std::stop_token token) {
//       auto guest = engine::RunOnWorker([] { return GuestSignIn(); });   // blocking work on a worker
//       auto limit = engine::Delay(30'000, token);                          // ends early, canceled, on stop
//       if (co_await engine::WhenAny(guest, limit) == 1) {
//           co_return std::nullopt;                                        // timed out; guest runs on
//       }
//       co_return co_await guest;                                          // its value, or its error
//   }
//
// A Task<T> is a shared handle to one outcome: running, then succeeded (a value), faulted (an error)
// or canceled (a TaskCanceled). It completes once, from any thread; copies see the same task.
//
// A function returning Task<T> may be a coroutine. It starts at once and runs on the caller's thread
// until its first wait on an unfinished task; from then on it runs on the main thread: every
// `co_await` of an unfinished task resumes through MainThread::Post, never on the thread that
// finished it, so the code after a wait may touch game objects. Awaiting a finished task goes on at
// once. Awaiting gives the value, or throws the fault, or throws TaskCanceled; an exception that
// leaves the coroutine faults its task, and a TaskCanceled cancels it. Pass values, not
// references, into a coroutine that waits: it outlives the caller's frame.
//
// Tasks nobody awaits may fail quietly: the error stays in the task. In routines, `co_await task`
// checks it once per frame instead (see routine.h).

#include "engine/core/main_thread.h"
#include "engine/core/worker_pool.h"

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

enum class TaskStatus : std::uint8_t { Running, Succeeded, Faulted, Canceled };

// The error of a canceled task.
class TaskCanceled : public std::runtime_error {
public:
    TaskCanceled() : std::runtime_error("The operation was canceled.") {}
    explicit TaskCanceled(const std::string& message) : std::runtime_error(message) {}
};

// Several errors at once, for steps that gather the failures of parallel work. The message names
// the first one.
class CombinedError : public std::runtime_error {
public:
    explicit CombinedError(std::vector<std::exception_ptr> errors);
    const std::vector<std::exception_ptr>& Errors() const { return _errors; }

private:
    std::vector<std::exception_ptr> _errors;
};

template <typename T = void>
class Task;
template <typename T = void>
class TaskSource;

namespace detail {

// The part of a task's state that does not depend on its value type.
class StateBase {
public:
    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    TaskStatus Status() const { return _status.load(std::memory_order_acquire); }
    bool IsDone() const { return Status() != TaskStatus::Running; }
    // The fault or the cancellation error once done; null while running and after success.
    std::exception_ptr Error() const;

    // Runs `fn` once the task is done: at once on this thread if it already is, else on the thread
    // that finishes it. Engine plumbing: keep `fn` short and let it post anything heavier.
    void OnDone(std::function<void()> fn);

    // Faults the task, or cancels it when `error` is a TaskCanceled. False if already done.
    bool TrySetError(std::exception_ptr error);
    // Null `error`: a plain TaskCanceled.
    bool TrySetCanceled(std::exception_ptr error = nullptr);

protected:
    // `store` runs under the lock before the new status becomes visible.
    bool TryFinish(TaskStatus status, std::exception_ptr error, const std::function<void()>& store);

private:
    mutable std::mutex _mutex;
    std::atomic<TaskStatus> _status{TaskStatus::Running};
    std::exception_ptr _error;                       // set once, under _mutex, before _status
    std::vector<std::function<void()>> _continuations;  // guarded by _mutex; emptied when done
};

template <typename T>
class State final : public StateBase {
public:
    template <typename U>
    bool TrySetResult(U&& value) {
        return TryFinish(TaskStatus::Succeeded, nullptr, [&] { _value.emplace(std::forward<U>(value)); });
    }
    // Only after Status() read Succeeded.
    const T& Value() const { return *_value; }

private:
    std::optional<T> _value;
};

template <>
class State<void> final : public StateBase {
public:
    bool TrySetResult() { return TryFinish(TaskStatus::Succeeded, nullptr, [] {}); }
};

// Resumes `h` on the main thread once `awaited` is done. If the resumption is dropped instead
// (MainThread::Reset), the suspended frame is destroyed so that it does not leak.
void ResumeOnMainThread(StateBase& awaited, std::coroutine_handle<> h);

template <typename T>
struct TaskAwaiter {
    std::shared_ptr<State<T>> state;
    bool await_ready() const noexcept { return state->IsDone(); }
    void await_suspend(std::coroutine_handle<> h) const { ResumeOnMainThread(*state, h); }
    T await_resume() const;
};

// What Promise<T> and Promise<void> share. Eager: the body runs within the call that creates it.
template <typename T>
class PromiseBase {
public:
    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase() {
        // Destroyed while suspended (its resumption was dropped): nothing will finish it now.
        if (_state && !_published) {
            try {
                _state->TrySetCanceled();
            } catch (...) {
                // Only allocation can fail here.
            }
        }
    }

    Task<T> get_return_object();
    std::suspend_never initial_suspend() const noexcept { return {}; }
    // Locals are gone by now, so whoever the outcome wakes sees the coroutine's effects complete.
    std::suspend_never final_suspend() noexcept {
        _published = true;
        try {
            if (_error) {
                _state->TrySetError(_error);
            } else if constexpr (std::is_void_v<T>) {
                _state->TrySetResult();
            } else {
                _state->TrySetResult(std::move(*_value));
            }
        } catch (...) {
            // Only allocation can fail here; the frame may not throw.
        }
        return {};
    }
    void unhandled_exception() noexcept { _error = std::current_exception(); }

protected:
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> _value{};  // set by co_return

private:
    std::shared_ptr<State<T>> _state;
    std::exception_ptr _error;
    bool _published = false;
};

template <typename T>
class Promise final : public PromiseBase<T> {
public:
    template <typename U = T>
        requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) {
        this->_value.emplace(std::forward<U>(value));
    }
};

template <>
class Promise<void> final : public PromiseBase<void> {
public:
    void return_void() noexcept {}
};

template <typename T>
std::shared_ptr<StateBase> StateOf(const Task<T>& task);

Task<std::size_t> WhenAnyOf(std::vector<std::shared_ptr<StateBase>> states);
Task<void> WhenAllOf(std::vector<std::shared_ptr<StateBase>> states);

}  // namespace detail

template <typename T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using ValueType = T;

    // An empty handle: only Valid() may be asked.
    Task() = default;

    bool Valid() const { return _state != nullptr; }
    bool IsDone() const { return Checked().IsDone(); }
    TaskStatus Status() const { return Checked().Status(); }
    // The value; or rethrows the fault; or throws TaskCanceled.
    T Result() const;
    // The fault or the cancellation error; null while running and after success.
    std::exception_ptr Error() const { return Checked().Error(); }

    detail::TaskAwaiter<T> operator co_await() const {
        static_cast<void>(Checked());
        return detail::TaskAwaiter<T>{_state};
    }

private:
    explicit Task(std::shared_ptr<detail::State<T>> state) : _state(std::move(state)) {}
    const detail::State<T>& Checked() const {
        if (!_state) {
            throw std::logic_error("empty engine::Task: take it from a coroutine, TaskSource::GetTask or RunOnWorker");
        }
        return *_state;
    }

    std::shared_ptr<detail::State<T>> _state;

    friend class TaskSource<T>;
    friend class detail::PromiseBase<T>;
    friend struct detail::TaskAwaiter<T>;
    friend std::shared_ptr<detail::StateBase> detail::StateOf<T>(const Task<T>&);
};

// The completing side of a Task. Copies share the task; any thread may complete it, and the first
// completion wins. When the last copy goes without completing, the task ends as canceled, so that
// nothing waits forever on work that was dropped.
template <typename T>
class TaskSource {
public:
    TaskSource() : _owner(std::make_shared<Owner>()) {}

    Task<T> GetTask() const { return Task<T>(Checked()); }

    template <typename U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U &&, T>)
    bool TrySetResult(U&& value) const {
        return Checked()->TrySetResult(std::forward<U>(value));
    }
    bool TrySetResult() const
        requires std::is_void_v<T>
    {
        return Checked()->TrySetResult();
    }
    // A TaskCanceled error cancels the task instead of faulting it.
    bool TrySetException(std::exception_ptr error) const { return Checked()->TrySetError(std::move(error)); }
    bool TrySetCanceled() const { return Checked()->TrySetCanceled(); }

    // As the Try forms, but completing a finished task is a logic_error.
    template <typename U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U &&, T>)
    void SetResult(U&& value) const {
        Require(TrySetResult(std::forward<U>(value)));
    }
    void SetResult() const
        requires std::is_void_v<T>
    {
        Require(TrySetResult());
    }
    void SetException(std::exception_ptr error) const { Require(TrySetException(std::move(error))); }
    void SetCanceled() const { Require(TrySetCanceled()); }

private:
    struct Owner {
        std::shared_ptr<detail::State<T>> state = std::make_shared<detail::State<T>>();
        Owner() = default;
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
        ~Owner() {
            try {
                state->TrySetCanceled(
                    std::make_exception_ptr(TaskCanceled("The task was abandoned: its TaskSource went before completing it.")));
            } catch (...) {
                // Only allocation can fail here.
            }
        }
    };

    const std::shared_ptr<detail::State<T>>& Checked() const {
        if (!_owner) {
            throw std::logic_error("moved-from engine::TaskSource: keep a copy instead of moving it away");
        }
        return _owner->state;
    }
    static void Require(bool completed) {
        if (!completed) {
            throw std::logic_error("engine::TaskSource completed twice: use the Try form when completions may race");
        }
    }

    std::shared_ptr<Owner> _owner;
};

// ---- Ready-made tasks ------------------------------------------------------------------------

template <typename T>
Task<std::decay_t<T>> FromResult(T&& value) {
    TaskSource<std::decay_t<T>> source;
    source.SetResult(std::forward<T>(value));
    return source.GetTask();
}
Task<void> CompletedTask();

template <typename T = void>
Task<T> FromException(std::exception_ptr error) {
    TaskSource<T> source;
    source.SetException(std::move(error));
    return source.GetTask();
}
template <typename T = void>
Task<T> FromCanceled() {
    TaskSource<T> source;
    source.SetCanceled();
    return source.GetTask();
}

// ---- Worker threads, time and combinators ----------------------------------------------------

// Runs `fn` on the shared worker pool. Its return value completes the task; an exception faults it
// (a TaskCanceled cancels it). `fn` is copied to the worker: give it values, not references
// to the caller's locals.
template <typename F, typename R = std::invoke_result_t<std::decay_t<F>&>>
[[nodiscard]] Task<R> RunOnWorker(F&& fn) {
    static_assert(!std::is_reference_v<R>, "RunOnWorker: return a value, not a reference");
    TaskSource<R> source;
    Task<R> task = source.GetTask();
    auto job = [source, work = std::forward<F>(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                source.TrySetResult();
            } else {
                source.TrySetResult(work());
            }
        } catch (...) {
            source.TrySetException(std::current_exception());
        }
    };
    if (detail::RunWorkInline()) {
        job();
    } else {
        WorkerPool::Shared().Submit(std::move(job));
    }
    return task;
}

// Completes after `milliseconds` of the frame loop's unscaled clock (virtual when headless); 0 or
// less completes at once. Ends at once as canceled if `token` is stopped, now or later, from any
// thread.
[[nodiscard]] Task<void> Delay(int milliseconds, std::stop_token token = {});

// Completes when the first of `tasks` is done, in whichever state, with its position (0 for the
// first argument). Already finished tasks win in argument order. It never faults: read the winner
// itself. The others run on and their later outcomes change nothing here.
template <typename... Ts>
[[nodiscard]] Task<std::size_t> WhenAny(const Task<Ts>&... tasks) {
    static_assert(sizeof...(Ts) > 0, "WhenAny needs at least one task");
    return detail::WhenAnyOf({detail::StateOf(tasks)...});
}
template <typename T>
[[nodiscard]] Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    std::vector<std::shared_ptr<detail::StateBase>> states;
    for (const Task<T>& t : tasks) {
        states.push_back(detail::StateOf(t));
    }
    return detail::WhenAnyOf(std::move(states));
}

// Completes when all of `tasks` are done: faulted with the fault of the first faulted one in
// argument order, else canceled if any was canceled, else succeeded. Read the values from the tasks.
template <typename... Ts>
[[nodiscard]] Task<void> WhenAll(const Task<Ts>&... tasks) {
    return detail::WhenAllOf({detail::StateOf(tasks)...});
}
template <typename T>
[[nodiscard]] Task<void> WhenAll(const std::vector<Task<T>>& tasks) {
    std::vector<std::shared_ptr<detail::StateBase>> states;
    for (const Task<T>& t : tasks) {
        states.push_back(detail::StateOf(t));
    }
    return detail::WhenAllOf(std::move(states));
}

// ---- Implementation --------------------------------------------------------------------------

template <typename T>
T Task<T>::Result() const {
    const detail::State<T>& state = Checked();
    switch (state.Status()) {
        case TaskStatus::Running:
            throw std::logic_error("engine::Task::Result read before the task finished: co_await it or check IsDone()");
        case TaskStatus::Succeeded:
            if constexpr (std::is_void_v<T>) {
                return;
            } else {
                return state.Value();
            }
        case TaskStatus::Faulted:
        case TaskStatus::Canceled:
            break;
    }
    std::rethrow_exception(state.Error());
}

namespace detail {

template <typename T>
T TaskAwaiter<T>::await_resume() const {
    return Task<T>(state).Result();
}

template <typename T>
Task<T> PromiseBase<T>::get_return_object() {
    _state = std::make_shared<State<T>>();
    return Task<T>(_state);
}

template <typename T>
std::shared_ptr<StateBase> StateOf(const Task<T>& task) {
    static_cast<void>(task.Checked());
    return task._state;
}

}  // namespace detail

}  // namespace engine
