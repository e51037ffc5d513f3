#pragma once
// What the runner's trigger volume finds on the objects it meets. Hazards carry a Pickup (an
// Obstacle, or the body of an Enemy) that hides the hazard's root; ShieldPickup and PointsPickup hide
// their own object. Hidden objects stay in the level builder's pools and come back when reused.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}

namespace Games::Run {

class Pickup : public engine::Component {
public:
    // `parent`: the object to hide (the hazard's root).
    explicit Pickup(engine::Node& parent) : _parent(parent) {}
    virtual void DeSpawn();

protected:
    engine::Ref<engine::Node> _parent;
};

class Obstacle final : public Pickup {
public:
    using Pickup::Pickup;
};

class ShieldPickup final : public engine::Component {
public:
    void DeSpawn();
};

class PointsPickup final : public engine::Component {
public:
    void DeSpawn();
};

}  // namespace Games::Run
