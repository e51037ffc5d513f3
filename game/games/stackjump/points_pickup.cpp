/*
 * Places collectable pickups on newly created blocks, scales them in and out, and reuses their
 * nodes. The controller makes a small pool in Awake, then answers the blocks controller's creation
 * event: a chance roll or a forced flag takes a free item, which is parented to the block and
 * grown in. A touch then raises the App-wide collected event and hides it at once, while a
 * stopping block makes it shrink away. Both paths leave the node inactive, which is what marks it
 * as free.
 */
#include "game/games/stackjump/points_pickup.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/storage/resources.h"
#include "game/audio/audio_library.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/tutorial.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace StackJump {

namespace {
struct PickupEvents {
    engine::Event<> event;
};
}  // namespace

engine::Event<>& PointsPickup::OnPickupCollectedEvent() { return engine::App::Current().Local<PickupEvents>().event; }

namespace {
// Made with the program, not at the first line spoken during play.
const std::vector<Audio::EVoiceClipName> kEncourageLines{Audio::EVoiceClipName::Encourage1, Audio::EVoiceClipName::Encourage2};
}  // namespace

void PointsPickup::Enable(bool isEnabled) {
    // The scale is read before the write below, which may zero it; read any later, the pickup
    // would grow from zero to zero.
    if (!_authoredScale) {
        _authoredScale = GetNode().LocalScale();
    }
    if (isEnabled) {
        GetNode().SetActive(true);
    }
    _growing = isEnabled;
    _animating = true;
    _t = 0.0f;
    GetNode().SetLocalScale(isEnabled ? glm::vec3(0.0f) : *_authoredScale);
}

void PointsPickup::Update() {
    if (!_animating) {
        return;
    }
    // Tested before this step's time is added, so the end scale is applied once before the node is
    // deactivated. With a duration of 0.5 and steps of 0.2, the third update brings _t to 0.6 and
    // clamps k to 1, and the fourth sees 0.6 > 0.5 and finishes.
    const bool finished = _t > _animDuration;
    _t += engine::Time::DeltaTime();
    const float k = _animDuration > 0.0f ? std::clamp(_t / _animDuration, 0.0f, 1.0f) : 1.0f;
    const glm::vec3 from = _growing ? glm::vec3(0.0f) : *_authoredScale;
    const glm::vec3 to = _growing ? *_authoredScale : glm::vec3(0.0f);
    GetNode().SetLocalScale(glm::mix(from, to, k));
    if (finished) {
        _animating = false;
        if (!_growing) {
            GetNode().SetActive(false);
        }
    }
}

void PointsPickup::OnTriggerEnter(engine::Collider& /*other*/) {
    _animating = false;
    if (_authoredScale) {
        GetNode().SetLocalScale(*_authoredScale);
    }
    OnPickupCollectedEvent().Raise();
    GetNode().SetActive(false);
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::StackJumpPointMultiplier);
}

void PointsPickupController::Awake() {
    _blocksController = GetComponent<BlocksController>();
    if (!_blocksController) {
        throw std::logic_error("StackJump: PointsPickupController needs a BlocksController on its node");
    }
    _pickupItems.reserve(8);
    // A few made now, hidden, so that the pickups of a game come from them (more only if that many
    // ride the blocks at once).
    constexpr int kMadeAtStart = 4;
    for (int i = 0; i < kMadeAtStart; ++i) {
        _pickupItems[MakeItem()].pickup->GetNode().SetActive(false);
    }
}

void PointsPickupController::OnEnable() {
    _onBlockCreated = _blocksController->OnBlockCreatedEvent.Add([this](BlockMovement& block) { OnBlockCreated(block); });
}

void PointsPickupController::OnDisable() { _onBlockCreated.Reset(); }

// Slots are never erased, so an index stays valid for the handler that captured it. A slot whose
// pickup is gone is skipped, not refilled, and still counts in PickupCount.
std::size_t PointsPickupController::FreeItem() {
    for (std::size_t i = 0; i < _pickupItems.size(); ++i) {
        if (_pickupItems[i].pickup && !_pickupItems[i].pickup->GetNode().ActiveSelf()) {
            return i;
        }
    }
    return MakeItem();
}

std::size_t PointsPickupController::MakeItem() {
    engine::Node& node = engine::Resources::Instantiate(_pickupTemplate, GetNode());
    auto* pickup = node.GetComponent<PointsPickup>();
    if (pickup == nullptr) {
        throw std::logic_error("StackJump: the pickup template has no PointsPickup");
    }
    _pickupItems.push_back(Item{.pickup = pickup, .onBlockStopped = {}});
    return _pickupItems.size() - 1;
}

void PointsPickupController::OnBlockCreated(BlockMovement& block) {
    // The roll is made even when a pickup is forced, and a pickup placed for either cause clears
    // the flag.
    const bool roll = engine::Random::Value() < _blocksController->Settings().PowerupChance;
    if (!roll && !_shouldSpawnOnNext) {
        return;
    }
    _shouldSpawnOnNext = false;
    const std::size_t index = FreeItem();
    // Taken after FreeItem, since making an item can reallocate the vector and leave an earlier
    // reference dangling. The handler below captures the index for the same reason.
    Item& item = _pickupItems[index];
    engine::Node& node = item.pickup->GetNode();
    node.SetParent(&block.BlockTransform(), false);
    node.SetLocalPosition({0.0f, 1.0f, 0.0f});
    node.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    item.pickup->Enable(true);
    // A reused pickup leaves its last block: that block's stop must not shrink it on this one.
    // Two words of capture, so that the handler is held without allocating.
    item.onBlockStopped = block.OnBlockStoppedEvent.Add([this, index] {
        _pickupItems[index].onBlockStopped.Reset();  // once; the handler is not called again
        const engine::Ref<PointsPickup>& pickup = _pickupItems[index].pickup;
        if (!pickup || !pickup->GetNode().ActiveSelf()) {
            return;  // collected, or gone with its block
        }
        if (Tutorial::IsTutorialPassed()) {
            Audio::AudioLibrary::PlayVoice(kEncourageLines);
        }
        // The node stays active until the shrink has run, so FreeItem cannot hand it to another
        // block halfway.
        pickup->Enable(false);
    });
}

}  // namespace StackJump
