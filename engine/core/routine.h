#pragma once
// Routines: step-by-step procedures written as C++20 coroutines, owned by a component and resumed
// by the frame loop. A routine runs at once until its first wait, then resumes at the frame phase
// its wait names:
//
//   engine::Routine Countdown::Count() {
//       for (int i = 3; i > 0; --i) {
//           co_await engine::Wait::Seconds(1.0f);        // game time: frozen while the time scale is 0
//       }
//       co_await engine::Wait::RealSeconds(0.5f);       // unscaled time
//       co_await engine::Wait::Until([this] { return _ready; });
//       co_await OtherRoutine();                        // runs it to its end; its exception surfaces here
//       bool ok = co_await someTask;                    // a Task<bool>: resumes once it is done
//   }
//
// Waits and where they resume (see App::Frame): FixedStep after each fixed step's physics; NextFrame,
// Seconds, RealSeconds, Until and tasks after the updates; EndOfFrame after rendering. A routine
// stops when its component is disabled or destroyed; an exception that leaves it is logged with the
// node's name and ends that routine only.
//
// g++ 12 mishandles temporaries in a co_await: a routine or task built inside the co_await
// expression, from temporary arguments (a string made from a literal, a lambda), may have them
// destroyed twice, and a co_await inside &&, ?: or a condition goes wrong the same way. So code
// that must build with it makes each routine or task a named local first, passes strings as named
// values, and awaits the name in a statement of its own:
//
//   const std::string scene = "MainScene";
//   engine::Routine open = OpenScene(scene);         // not co_await OpenScene("MainScene")
//   co_await open;

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
// Coroutine frames come from per-size free lists, so that routines started again and again (a
// floating text, a tween, a delayed call) allocate nothing once warm.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
// Puts `perSize` frames of every kept size on this thread's lists now, so that the first time that
// many routines of a size run at once they take no frame from the heap.
void WarmRoutineFrames(std::size_t perSize);
}  // namespace detail

template <typename T>
concept TaskLike = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
    t.Result();
};

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, FixedStep, GameSeconds, RealSeconds, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double deadline = 0;                // GameSeconds / RealSeconds: the clock value to reach
    std::uint64_t setAt = 0;            // frame or fixed-step count when the wait began
    std::function<bool()> condition{};  // Until
};

template <typename T>
struct TaskAwaiter;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        std::coroutine_handle<promise_type> child;  // a nested routine this one awaits, set by its awaiter

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // A task is awaited by checking it once per frame, so that its completion can never resume a
        // routine whose component has gone in the meantime.
        template <typename A>
        decltype(auto) await_transform(A&& awaitable) {
            if constexpr (TaskLike<std::remove_cvref_t<A>>) {
                return TaskAwaiter<std::remove_cvref_t<A>>{std::forward<A>(awaitable)};
            } else {
                return std::forward<A>(awaitable);
            }
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent) noexcept { parent.promise().child = child; }
        void await_resume() const {
            if (child && child.promise().error) {
                std::rethrow_exception(child.promise().error);
            }
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{_handle}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{_handle}; }

private:
    void Destroy() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

namespace detail {
void SetWait(Routine::Handle h, WaitState state);
}  // namespace detail

template <typename T>
struct TaskAwaiter {
    T task;
    bool await_ready() const { return task.IsDone(); }
    void await_suspend(Routine::Handle h) {
        detail::SetWait(h, WaitState{.kind = WaitKind::Until, .condition = [this] { return task.IsDone(); }});
    }
    decltype(auto) await_resume() { return task.Result(); }
};

// A running routine, as returned by Component::StartRoutine. Empty when none.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

namespace detail {
// Records the wait on the awaiting routine's promise; the scheduler reads it.
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

namespace Wait {
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter EndOfFrame();
detail::WaitAwaiter FixedStep();
// Game time: scaled by the time scale, so a scale of 0 holds the routine.
detail::WaitAwaiter Seconds(double seconds);
// Unscaled time.
detail::WaitAwaiter RealSeconds(double seconds);
// Goes on at once if the condition already holds; otherwise checked once per frame after the updates.
detail::WaitAwaiter Until(std::function<bool()> condition);
detail::WaitAwaiter While(std::function<bool()> condition);
}  // namespace Wait

}  // namespace engine
