/*
 * Slides a node's z linearly using changes kept packed at the front of an array, oldest first.
 * Start appends, and Step advances and compacts in one pass, so both rely on the first _count
 * entries being the live ones.
 */
#include "game/games/run/line_changer.h"

#include "engine/core/time.h"

#include <algorithm>

namespace Games::Run {

void LineChanger::Start(const engine::Node& node, float targetZ, float duration) {
    if (_count == kMaxRunning) {
        // Shifting down instead of overwriting a slot keeps the order of age, so the newest change
        // still writes z last.
        std::move(_changes.begin() + 1, _changes.end(), _changes.begin());
        --_count;
    }
    _changes[_count++] = Change{.startZ = node.LocalPosition().z,
                                .targetZ = targetZ,
                                .duration = duration,
                                .t = 0.0f,
                                .startFrame = engine::Time::FrameCount()};
}

void LineChanger::Step(engine::Node& node, float deltaTime) {
    const std::uint64_t frame = engine::Time::FrameCount();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _count; ++i) {
        Change& change = _changes[i];
        if (change.startFrame == frame) {
            _changes[kept++] = change;
            continue;
        }
        change.t += deltaTime;
        // From z -1 to 1 over 0.2 s, t = 0.05 gives k = 0.25 and z = -0.5. A zero duration avoids
        // the division and lands at once.
        const float k = change.duration > 0.0f ? std::clamp(change.t / change.duration, 0.0f, 1.0f) : 1.0f;
        glm::vec3 position = node.LocalPosition();
        position.z = change.startZ + (change.targetZ - change.startZ) * k;
        node.SetLocalPosition(position);
        if (change.t < change.duration) {
            _changes[kept++] = change;
        }
    }
    _count = kept;
}

}  // namespace Games::Run
