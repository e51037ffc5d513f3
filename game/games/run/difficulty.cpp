/*
 * Turns score increases into the tuning row in force, whose multipliers go to the runner, and into
 * progress through zones. The keeper's event leads to OnScoreIncreased once a keeper is wired and
 * the component enabled, in either order. Zone changes go out through OnZoneChange.
 */
#include "game/games/run/difficulty.h"

#include "game/games/run/character_movement_controller.h"
#include "game/games/run/score_controller.h"

namespace Games::Run {

Difficulty::Difficulty(ConfigData::Remote::Games::RunGameConfig& config, CharacterMovementController& player, int zoneLength)
    : _config(config), _player(player), _zoneLength(zoneLength) {
    _config.GetIncrementConfig(0);  // sorts the table now, with the scene, rather than at the first chunk
}

void Difficulty::SetScoreController(ScoreController& scoreController) {
    _scoreController = &scoreController;
    if (IsActiveAndEnabled()) {
        OnEnable();  // wired after waking (a test, or a keeper made later)
    }
}

const ConfigData::Remote::Games::RunGameEntity& Difficulty::Settings() {
    if (!_incrementConfig) {
        _incrementConfig = _config.GetIncrementConfig(0);
    }
    return *_incrementConfig;
}

void Difficulty::OnEnable() {
    if (_scoreController) {
        _onScore =
            _scoreController->OnScoreIncreasedEvent.Add([this](int total, int points) { OnScoreIncreased(total, points); });
    }
}

void Difficulty::OnScoreIncreased(int total, int points) {
    // The table is asked again only when the total passes the current row's limit: with 100 there,
    // 101 asks and 100 does not.
    if (Settings().IncrementDistance < static_cast<float>(total)) {
        _incrementConfig = _config.GetIncrementConfig(total);
    }
    const auto& row = Settings();
    if (_player) {
        _player->SetSpeedMultiplier(row.SpeedMultiplier, row.AccelerationMultiplier);
    }
    _inZonePoint += points;
    // With 49 points in a 50-point zone, an award of 3 makes 52: the zone completes and 2 points
    // carry over.
    if (_inZonePoint > _zoneLength) {
        _inZonePoint -= _zoneLength;
        ++_zoneCount;
        OnZoneChange.Raise(_zoneCount);
    }
}

}  // namespace Games::Run
