#pragma once
// The difficulty state of a Run game: the current row of the Run tuning table, chosen by the score,
// and the zones completed (one per _zoneLength points, the surplus carried over). Drives the
// runner's speed multipliers on every score increase.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/config/game_configs.h"
#include "game/games/shared/score_counters.h"

#include <optional>

namespace Games::Run {

class CharacterMovementController;
class ScoreController;

class Difficulty final : public engine::Component, public IZoneCounter {
public:
    Difficulty(ConfigData::Remote::Games::RunGameConfig& config, CharacterMovementController& player, int zoneLength = 50);

    // The score keeper, wired by the scene before the scene wakes (the two refer to each other).
    void SetScoreController(ScoreController& scoreController);

    engine::Event<int> OnZoneChange;

    int ZoneCount() const override { return _zoneCount; }
    int InZonePoint() const { return _inZonePoint; }
    // The current row; the row for 0 points until the score moves it.
    const ConfigData::Remote::Games::RunGameEntity& Settings();

    void OnScoreIncreased(int total, int points);

    void OnEnable() override;
    void OnDisable() override { _onScore.Reset(); }

private:
    ConfigData::Remote::Games::RunGameConfig& _config;
    engine::Ref<CharacterMovementController> _player;
    engine::Ref<ScoreController> _scoreController;
    int _zoneLength;
    int _inZonePoint = 0;
    int _zoneCount = 0;
    std::optional<ConfigData::Remote::Games::RunGameEntity> _incrementConfig;
    engine::Subscription _onScore;
};

}  // namespace Games::Run
