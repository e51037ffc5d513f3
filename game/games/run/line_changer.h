#pragma once
// A lane change as the runner and the enemies make it: from the local z it had when it began to a
// target z over a duration, one step a frame (t grows by the frame time before each step, clamped),
// the last step landing exactly on the target. A change that is running is not stopped by a new one:
// both step each frame, in the order they began, so the newest one's z is the one that shows.
//
// Steps live in a small fixed set rather than one routine each, so that a tap allocates nothing.

#include "engine/core/node.h"

#include <array>
#include <cstdint>

namespace Games::Run {

class LineChanger {
public:
    static constexpr std::size_t kMaxRunning = 4;

    // Starts a change of `node`'s local z. With every slot busy the oldest change is dropped: it was
    // overridden by the newer ones anyway.
    void Start(const engine::Node& node, float targetZ, float duration);
    // Steps every running change (call once a frame, from the owner's Update). The frame a change
    // begins in is not stepped, as a routine's first step comes on the next frame.
    void Step(engine::Node& node, float deltaTime);
    bool Running() const { return _count > 0; }

private:
    struct Change {
        float startZ = 0.0f;
        float targetZ = 0.0f;
        float duration = 0.0f;
        float t = 0.0f;
        std::uint64_t startFrame = 0;
    };
    std::array<Change, kMaxRunning> _changes{};
    std::size_t _count = 0;
};

}  // namespace Games::Run
