#pragma once
// The runner's movement: forward along its node's forward axis by itself, faster and faster, and
// from lane to lane on a tap.
//
// Speed = BaseSpeed x the difficulty row's SpeedMultiplier; the distance a frame is Speed x a
// growing factor x the frame time, the factor growing by the frame time x
// (AccelerationMultiplier x BaseAcceleration / 60). The factor is never reset, not even by a revive.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/audio/clip_names.h"
#include "game/games/run/line_changer.h"
#include "game/games/run/road_side.h"

namespace Games::Run {

struct CharacterMovementDef {
    float baseSpeed = 5.0f;         // from the Run tuning record
    float baseAcceleration = 3.0f;  // likewise
    float changeLineDuration = 0.1f;
    ERoadSide side = ERoadSide::Left;
    Audio::SfxClipName movementSound = Audio::SfxClipName::None;
};

class CharacterMovementController final : public engine::Component {
public:
    explicit CharacterMovementController(const CharacterMovementDef& def);

    engine::Event<> OnCharacterChangedLineEvent;

    ERoadSide Side() const { return _side; }
    float Speed() const { return _baseSpeed * _speedMultiplier; }
    float SpeedAcceleration() const { return _speedAcceleration; }
    bool Dead() const { return _dead; }

    void SetSpeedMultiplier(float speedMultiplier, float accelerationMultiplier);
    void ChangeLine();
    void Kill() { _dead = true; }
    void Revive() { _dead = false; }

    void Awake() override;
    void Update() override;

private:
    float _baseSpeed;
    float _baseAcceleration;
    float _changeLineDuration;
    ERoadSide _side;
    Audio::SfxClipName _movementSound;
    bool _dead = false;
    float _speedMultiplier = 1.0f;
    float _zoneAccelerationMultiplier = 1.0f;
    float _speedAcceleration = 1.0f;
    LineChanger _lineChanger;
};

}  // namespace Games::Run
