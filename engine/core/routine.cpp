/*
 * Keeps suspended coroutines and resumes them when the wait recorded on their promise falls due.
 * Each entry holds a stack of handles, the root routine first and the innermost nested one last,
 * and that last one alone decides when the entry goes on. Start runs a new routine to its first
 * wait, and Resume then visits the entries once per phase. Finish destroys a routine's frames but
 * leaves its entry in the list; Sweep removes entries, and runs only while no pass is under way,
 * so references held by outer calls stay good. The coroutine frames themselves are recycled
 * through per-thread lists.
 */
#include "engine/core/routine.h"

#include "engine/core/app_internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {
namespace {
// Waits on clocks count as due this small amount early, so 60 frames of 1/60 s reach one second.
constexpr double kClockSlack = 1e-9;

TimeState& Clock() { return AppInternals::Current().time; }

// Frames are rounded up to a grain; those up to kFrameGrain * kFrameBuckets bytes are kept for reuse,
// up to kFramesKept of each size.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameBuckets = 32;
constexpr std::size_t kFramesKept = 64;

struct FreeFrames {
    std::array<std::vector<void*>, kFrameBuckets> buckets;
    ~FreeFrames();
};
thread_local FreeFrames t_freeFrames;
// A separate plain bool with no destructor, so it can still be read after t_freeFrames has been
// destroyed at thread exit.
thread_local bool t_freeFramesGone = false;  // set when the thread's lists are gone: frames freed later go straight back

FreeFrames::~FreeFrames() {
    t_freeFramesGone = true;
    for (std::vector<void*>& bucket : buckets) {
        for (void* frame : bucket) {
            ::operator delete(frame);
        }
    }
}

// Rounds up: 100 bytes give (100 + 63) / 64 = 2, a block of 128 bytes. Allocation and release must
// compute the same bucket from the same size, or a block would be handed out for a frame it cannot
// hold.
std::size_t BucketOf(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
}  // namespace

void* detail::AllocateRoutineFrame(std::size_t size) {
    const std::size_t bucket = BucketOf(size);
    if (bucket >= kFrameBuckets || t_freeFramesGone) {
        return ::operator new(size);
    }
    std::vector<void*>& free = t_freeFrames.buckets[bucket];
    if (free.empty()) {
        free.reserve(kFramesKept);  // so that giving a frame back never allocates
        // Takes the whole rounded size rather than `size`, since the block may later serve any
        // frame of this bucket.
        return ::operator new(bucket* kFrameGrain);
    }
    void* frame = free.back();
    free.pop_back();
    return frame;
}

// Tops the lists up rather than adding to them, so a second call with the same number takes
// nothing more. Bucket 0 is left out because no frame has size zero. With perSize 8 this holds 31
// sizes times 8, or 248 blocks.
void detail::WarmRoutineFrames(std::size_t perSize) {
    if (t_freeFramesGone) return;
    for (std::size_t bucket = 1; bucket < kFrameBuckets; ++bucket) {
        std::vector<void*>& free = t_freeFrames.buckets[bucket];
        free.reserve(kFramesKept);
        while (free.size() < std::min(perSize, kFramesKept)) {
            free.push_back(::operator new(bucket* kFrameGrain));
        }
    }
}

void detail::FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t bucket = BucketOf(size);
    if (bucket < kFrameBuckets && !t_freeFramesGone) {
        std::vector<void*>& free = t_freeFrames.buckets[bucket];
        // A list that was never reserved on this thread has capacity 0, so its frames go to the
        // heap. Staying within capacity means push_back cannot reallocate and throw out of this
        // noexcept function.
        if (free.size() < free.capacity()) {
            free.push_back(frame);
            return;
        }
    }
    ::operator delete(frame);
}

void detail::SetWait(Routine::Handle h, WaitState state) { h.promise().wait = std::move(state); }

// A condition that already holds skips the suspension altogether, and an exception it throws here
// surfaces in the routine at its co_await. Every other wait suspends, even Seconds(0).
bool detail::WaitAwaiter::await_ready() const {
    if (state.kind == WaitKind::Until) {
        return state.condition();
    }
    return false;
}

// Turns the relative wait into an absolute one at the moment of suspension: Seconds(1.5) awaited
// at game time 12.0 gets deadline 13.5. It works on a copy, so the awaiter's own state keeps the
// duration.
void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    WaitState s = state;
    const TimeState& t = Clock();
    s.setAt = s.kind == WaitKind::FixedStep ? t.fixedStepCount : t.frameCount;
    if (s.kind == WaitKind::GameSeconds) {
        s.deadline += t.gameTime;
    } else if (s.kind == WaitKind::RealSeconds) {
        s.deadline += t.realTime;
    }
    SetWait(h, std::move(s));
}

namespace Wait {
detail::WaitAwaiter NextFrame() { return {WaitState{.kind = WaitKind::NextFrame}}; }
detail::WaitAwaiter EndOfFrame() { return {WaitState{.kind = WaitKind::EndOfFrame}}; }
detail::WaitAwaiter FixedStep() { return {WaitState{.kind = WaitKind::FixedStep}}; }
// Here `deadline` still holds a duration; await_suspend adds the clock to it.
detail::WaitAwaiter Seconds(double seconds) { return {WaitState{.kind = WaitKind::GameSeconds, .deadline = seconds}}; }
detail::WaitAwaiter RealSeconds(double seconds) { return {WaitState{.kind = WaitKind::RealSeconds, .deadline = seconds}}; }
detail::WaitAwaiter Until(std::function<bool()> condition) {
    return {WaitState{.kind = WaitKind::Until, .condition = std::move(condition)}};
}
detail::WaitAwaiter While(std::function<bool()> condition) {
    return Until([c = std::move(condition)] { return !c(); });
}
}  // namespace Wait

// --- scheduler ---------------------------------------------------------------------------------

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    std::unique_ptr<Entry> entry;
    if (_spare.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(_spare.back());
        _spare.pop_back();
        *entry = Entry{.stack = std::move(entry->stack)};  // keeps the stack's room
    }
    entry->id = ++_nextId;
    entry->owner = &owner;
    // Ownership of the frame passes to the entry, so Finish destroys it and the parameter's
    // destructor finds nothing.
    entry->stack.push_back(routine.Release());
    Entry& e = *entry;
    _entries.push_back(std::move(entry));
    ++_passes;  // Step may start routines: keep entries in place
    Step(e);
    --_passes;
    // Read before Sweep, which may recycle or free the entry if the routine ended in its first
    // step. The caller then gets the id of a finished routine, and stopping that does nothing.
    const RoutineId id{e.id};
    if (_passes == 0) {
        Sweep();
    }
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : _entries) {
        if (e->id == id.value && !e->stopped) {
            e->stopped = true;
            // A routine that stops itself is still executing in its frame, which cannot be
            // destroyed under it. It is only marked here, and Step finishes it once control comes
            // back.
            if (!e->running) {
                Finish(*e);
            }
        }
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : _entries) {
        if (e->owner == &owner && !e->stopped) {
            e->stopped = true;
            if (!e->running) {
                Finish(*e);
            }
        }
    }
}

bool RoutineScheduler::Due(const Entry& e, Phase phase, const TimeState& t) {
    // Only the innermost routine's wait counts; its parents are suspended on it.
    const WaitState& w = e.stack.back().promise().wait;
    switch (w.kind) {
    case WaitKind::FixedStep: return phase == Phase::Fixed && t.fixedStepCount > w.setAt;
    // Needs no count check, because a pass visits an entry once: a routine that waits for
    // EndOfFrame again from within this phase goes on in the next frame's.
    case WaitKind::EndOfFrame: return phase == Phase::End;
    case WaitKind::NextFrame:
    // A wait begun in frame 10 is due from frame 11, so a routine started during the updates does
    // not go on in the same frame. None covers an awaiter that recorded no wait.
    case WaitKind::None: return phase == Phase::Frame && t.frameCount > w.setAt;
    case WaitKind::GameSeconds: return phase == Phase::Frame && t.gameTime + kClockSlack >= w.deadline;
    case WaitKind::RealSeconds: return phase == Phase::Frame && t.realTime + kClockSlack >= w.deadline;
    case WaitKind::Until: return phase == Phase::Frame && w.condition();
    }
    return false;
}

void RoutineScheduler::Resume(Phase phase, const TimeState& time) {
    ++_passes;
    // Fixed before the loop, so routines started during this pass are not visited by it. Indexing
    // is needed because such starts may reallocate the vector.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (e.stopped || e.running || e.stack.empty()) {
            continue;
        }
        bool due = false;
        try {
            due = Due(e, phase, time);
        } catch (const std::exception& ex) {
            // A condition that throws while being polled ends the routine without resuming it, so
            // the routine cannot catch this error.
            LogCallbackFailure(*e.owner, "a routine's wait condition", ex.what());
            e.stopped = true;
            Finish(e);
            continue;
        }
        if (due) {
            Step(e);
        }
    }
    --_passes;
    if (_passes == 0) {
        Sweep();
    }
}

// Runs the entry until its innermost routine waits or the root ends. If A awaits B, the stack goes
// from [A] to [A, B], B runs, and when it is done the stack is [A] again and A resumes, all in one
// call unless B waits.
void RoutineScheduler::Step(Entry& e) {
    e.running = true;
    while (!e.stack.empty() && !e.stopped) {
        const Routine::Handle h = e.stack.back();
        h.promise().wait = {};
        h.resume();
        if (h.done()) {
            if (e.stack.size() == 1) {
                if (h.promise().error) {
                    try {
                        std::rethrow_exception(h.promise().error);
                    } catch (const std::exception& ex) {
                        LogCallbackFailure(*e.owner, "a routine", ex.what());
                    } catch (...) {
                        LogCallbackFailure(*e.owner, "a routine", "unknown exception");
                    }
                }
                e.stopped = true;
                break;
            }
            // A nested routine ended: its parent goes on at once (and sees its error).
            e.stack.pop_back();
            continue;
        }
        if (const Routine::Handle child = h.promise().child) {
            // Cleared so that the parent's next suspension is not taken for another await of the
            // same child.
            h.promise().child = {};
            e.stack.push_back(child);
            continue;
        }
        break;  // waiting
    }
    e.running = false;
    if (e.stopped) {
        Finish(e);
    }
}

void RoutineScheduler::Finish(Entry& e) {
    if (!e.stack.empty()) {
        // The root owns its nested routines through their awaiters.
        const Routine::Handle root = e.stack.front();
        // Emptied before the destroy, whose destructors may call back into the scheduler; a second
        // Finish then finds nothing to destroy.
        e.stack.clear();
        root.destroy();
    }
}

void RoutineScheduler::Reserve(std::size_t count) {
    _entries.reserve(count);
    // Room for kSpareEntries at least, so that Sweep can refill the list without allocating.
    _spare.reserve(std::max(count, kSpareEntries));
    while (_spare.size() < std::min(count, kSpareEntries)) {
        auto entry = std::make_unique<Entry>();
        entry->stack.reserve(4);  // a routine awaiting a few nested ones
        _spare.push_back(std::move(entry));
    }
    detail::WarmRoutineFrames(8);
}

// Finished entries are kept for the next routines to start (a few dozen at most).
void RoutineScheduler::Sweep() {
    auto kept = _entries.begin();
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        // Compacts in place and keeps the order of starting, which is also the order of resuming:
        // with B finished, [A, B, C] becomes [A, C]. Entries that find the spare list full are
        // freed.
        if (!((*it)->stopped && !(*it)->running)) {
            if (kept != it) {
                *kept = std::move(*it);
            }
            ++kept;
        } else if (_spare.size() < kSpareEntries) {
            (*it)->stack.clear();
            _spare.push_back(std::move(*it));
        }
    }
    _entries.erase(kept, _entries.end());
}

// Must be called from outside any routine: unlike Stop, it destroys frames without looking at
// `running`.
void RoutineScheduler::DestroyAll() {
    for (auto& e : _entries) {
        e->stopped = true;
        Finish(*e);
    }
    _entries.clear();
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e->stopped; }));
}

}  // namespace engine
