#pragma once
// Tweens in game time: a function called once a frame with a progress from 0 to 1 over a time,
// run as a routine of a component (so it stops when that component is disabled or destroyed).
//
//   Utils::LerpExtensions::LerpRoutine(*this, 0.15f, [this](float t) { MoveAlong(t); });
//
// Without includeZero the first call comes at once with this frame's time / time; the last call is
// always exactly 1. A time of 0 or less calls block(1) once and nothing else.

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"

#include <functional>
#include <utility>

namespace Utils {

class LerpExtensions {
public:
    using Block = std::function<void(float)>;

    // On the node's first component; an empty handle (and nothing run) when it has none.
    static engine::RoutineId LerpRoutine(engine::Node& node, float time, Block block, bool includeZero = false);
    // As a routine of `behaviour`; the handle stops it (`behaviour.StopRoutine(id)`).
    static engine::RoutineId LerpRoutine(engine::Component& behaviour, float time, Block block, bool includeZero = false);

    // `block` gets a component T of the behaviour's node and the progress (never 0 first). Runs
    // nothing when block is empty, the node has no T or the node is not active.
    template <typename T>
    static engine::RoutineId AnimateComponent(engine::Component& behaviour, float time, std::function<void(T&, float)> block) {
        if (!block || !behaviour.GetNode().ActiveInTree()) {
            return {};
        }
        T* component = behaviour.GetNode().GetComponent<T>();
        if (!component) {
            return {};
        }
        engine::Ref<T> target(component);
        return LerpRoutine(
            behaviour, time,
            [target, block = std::move(block)](float t) {
                if (target) {
                    block(*target, t);
                }
            },
            false);
    }

    // The routine behind both forms.
    static engine::Routine Lerp(float time, Block block, bool includeZero);
};

}  // namespace Utils
