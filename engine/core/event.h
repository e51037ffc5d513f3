#pragma once
// Multicast events. Main thread only.
//
//   engine::Event<int> OnScoreChangeEvent;
//   engine::Subscription sub = OnScoreChangeEvent.Add([](int s) { ... });
//   OnScoreChangeEvent.Raise(42);
//   sub.Reset();   // or let it go out of scope
//
// A raise calls the handlers present when it began, in the order they were added. A handler may add
// or remove handlers (itself included) during a raise: removed ones are not called again, added ones
// wait for the next raise. A subscription outliving its event resets harmlessly.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventCore {
    virtual ~EventCore() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// Unsubscribes when reset, reassigned or destroyed. Move-only.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> core, std::uint64_t id) : _core(std::move(core)), _id(id) {}
    Subscription(Subscription&& other) noexcept : _core(std::move(other._core)), _id(std::exchange(other._id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _core = std::move(other._core);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto core = _core.lock()) {
            core->Remove(_id);
        }
        _core.reset();
        _id = 0;
    }
    bool IsActive() const { return _id != 0 && !_core.expired(); }

private:
    std::weak_ptr<detail::EventCore> _core;
    std::uint64_t _id = 0;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Add(Handler handler) {
        const std::uint64_t id = ++_core->nextId;
        _core->slots.push_back({id, std::move(handler)});
        return Subscription(_core, id);
    }

    // Room for `count` handlers, so that adding them later (during play) does not allocate.
    void Reserve(std::size_t count) { _core->slots.reserve(count); }

    // Handlers may throw; the exception leaves Raise (the frame loop's boundary catches it) and the
    // remaining handlers of this raise are skipped.
    void Raise(Args... args) const {
        const std::shared_ptr<Core> core = _core;  // a handler may destroy the event's owner
        const std::size_t count = core->slots.size();
        ++core->raising;
        struct Guard {
            Core& core;
            ~Guard() {
                if (--core.raising == 0) {
                    core.Compact();
                }
            }
        } guard{*core};
        for (std::size_t i = 0; i < count; ++i) {
            // Copy: the handler may remove itself, and the vector may grow while it runs.
            if (core->slots[i].id == 0) {
                continue;
            }
            const Handler handler = core->slots[i].handler;
            handler(args...);
        }
    }

    bool HasHandlers() const {
        for (const Slot& s : _core->slots) {
            if (s.id != 0) {
                return true;
            }
        }
        return false;
    }
    std::size_t HandlerCount() const {
        std::size_t n = 0;
        for (const Slot& s : _core->slots) {
            n += s.id != 0 ? 1 : 0;
        }
        return n;
    }

private:
    struct Slot {
        std::uint64_t id;  // 0 once removed
        Handler handler;
    };
    struct Core final : detail::EventCore {
        std::vector<Slot> slots;
        std::uint64_t nextId = 0;
        int raising = 0;  // nesting depth of Raise; removal only compacts when no raise is iterating

        void Remove(std::uint64_t id) override {
            for (Slot& s : slots) {
                if (s.id == id) {
                    s.id = 0;
                    s.handler = nullptr;
                }
            }
            if (raising == 0) {
                Compact();
            }
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return s.id == 0; });
        }
    };
    std::shared_ptr<Core> _core;
};

}  // namespace engine
