/*
 * Moves the runner's node forward each frame until Kill, and leaves the sideways slide to
 * LineChanger. The pace combines multipliers set from outside with a factor that Update grows by
 * itself.
 */
#include "game/games/run/character_movement_controller.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"

namespace Games::Run {

CharacterMovementController::CharacterMovementController(const CharacterMovementDef& def)
    : _baseSpeed(def.baseSpeed),
      _baseAcceleration(def.baseAcceleration),
      _changeLineDuration(def.changeLineDuration),
      _side(def.side),
      _movementSound(def.movementSound) {}

void CharacterMovementController::Awake() {
    glm::vec3 position = GetNode().LocalPosition();
    position.z = _side == ERoadSide::Left ? kLeftLaneZ : kRightLaneZ;
    GetNode().SetLocalPosition(position);
    _speedAcceleration = 1.0f;
}

void CharacterMovementController::SetSpeedMultiplier(float speedMultiplier, float accelerationMultiplier) {
    _speedMultiplier = speedMultiplier;
    _zoneAccelerationMultiplier = accelerationMultiplier;
}

void CharacterMovementController::ChangeLine() {
    if (_dead) {
        return;
    }
    if (_movementSound != Audio::SfxClipName::None) {
        Audio::AudioLibrary::PlayAudioClip(_movementSound);
    }
    // _side flips at once while the node is still sliding, so Side() names the lane being headed
    // for, and a tap in mid-slide turns back.
    const bool wasLeft = _side == ERoadSide::Left;
    _side = wasLeft ? ERoadSide::Right : ERoadSide::Left;
    _lineChanger.Start(GetNode(), wasLeft ? kRightLaneZ : kLeftLaneZ, _changeLineDuration);
    OnCharacterChangedLineEvent.Raise();
}

void CharacterMovementController::Update() {
    const float dt = engine::Time::DeltaTime();
    if (!_dead) {
        GetNode().Translate(GetNode().Forward() * (Speed() * _speedAcceleration * dt));
        // With a base acceleration of 3 and a multiplier of 1 this adds 0.05 a second: 1.0 becomes
        // 1.5 after 10 s.
        _speedAcceleration += dt * (_zoneAccelerationMultiplier * _baseAcceleration / 60.0f);
    }
    // Outside the _dead test, so a lane change begun before death still finishes.
    if (_lineChanger.Running()) {
        _lineChanger.Step(GetNode(), dt);
    }
}

}  // namespace Games::Run
