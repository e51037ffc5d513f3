#pragma once
// The score doubler's pickups: one may ride on a new block (a chance per stage row, or forced by the
// tutorial); the character collects it by touching it, and one left on a block that stops shrinks
// away. Pickups are made once and reused.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace StackJump {

class BlockMovement;
class BlocksController;

class PointsPickup final : public engine::Component {
public:
    // Raised by any pickup the character touches.
    // The current App's.
    static engine::Event<>& OnPickupCollectedEvent();

    explicit PointsPickup(float animDuration = 0.5f) : _animDuration(animDuration) {}

    // Grows in from nothing (true) or shrinks away and then deactivates (false).
    void Enable(bool isEnabled);
    bool IsShrinking() const { return _animating && !_growing; }

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    float _animDuration;
    std::optional<glm::vec3> _authoredScale;  // read on first use
    bool _animating = false;                  // a grow or shrink is running
    bool _growing = false;
    float _t = 0.0f;
};

class PointsPickupController final : public engine::Component {
public:
    explicit PointsPickupController(std::string pickupTemplate) : _pickupTemplate(std::move(pickupTemplate)) {}

    bool ShouldSpawnOnNext() const { return _shouldSpawnOnNext; }
    void SetShouldSpawnOnNext(bool value) { _shouldSpawnOnNext = value; }
    std::size_t PickupCount() const { return _pickupItems.size(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Item {
        engine::Ref<PointsPickup> pickup;
        engine::Subscription onBlockStopped;  // the block it rides; dropped when it stops or the pickup moves on
    };

    void OnBlockCreated(BlockMovement& block);
    std::size_t FreeItem();  // the index of an inactive pickup, made when there is none
    std::size_t MakeItem();

    std::string _pickupTemplate;
    engine::Ref<BlocksController> _blocksController;  // found on the same node
    std::vector<Item> _pickupItems;                   // every pickup made, reused when inactive
    bool _shouldSpawnOnNext = false;                  // set and cleared by the tutorial; cleared by a placed pickup
    engine::Subscription _onBlockCreated;
};

}  // namespace StackJump
