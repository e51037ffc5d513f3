#pragma once
// Keeps its x at the target's x plus an offset, after the frame's updates (the Run camera rig).

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Games::Run {

class MoveWithPlayer final : public engine::Component {
public:
    MoveWithPlayer(engine::Node& target, float offset) : _target(target), _offset(offset) {}
    void LateUpdate() override;

private:
    engine::Ref<engine::Node> _target;
    float _offset;
};

}  // namespace Games::Run
