#pragma once
// The level hub of the FutureTwist scene and the keepers it owns: zones reached by distance, the
// score, the HUD. Every other FutureTwist object reaches the hub through LevelManager::InstanceIfAny.
// Main thread only.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "game/config/game_configs.h"
#include "game/games/futuretwist/singleton.h"
#include "game/games/shared/score_counters.h"
#include "game/games/shared/secured_score.h"
#include "game/ui/end_of_game_flow.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Button;
class CameraShake;
class Label;
class Node;
}  // namespace engine
namespace Utils {
class FloatingTextController;
}

namespace FutureTwist {

class ChunkGenerator;
class ForegroundGenerator;
class TwistCameraFollow;
class TwistRunner;
class PoolManager;
class ScoreController;
class TutorialManager;

// Distance run since the start of the current zone cycle, summed every physics step.
class DistanceTracker final : public engine::Component {
public:
    float TotalDistance() const { return _totalDistance; }
    void ResetTotalDistance() { _totalDistance = 0.0f; }
    void ToggleRecord() { _record = !_record; }

    void FixedUpdate() override;

private:
    float _totalDistance = 0.0f;
    bool _record = true;
    glm::vec3 _previousLoc{0.0f};  // the world origin at first, so the first step counts from there
};

class ZoneController final : public engine::Component, public Games::IZoneCounter {
public:
    struct Zone {
        float length = 0.0f;  // distance at which the zone ends, from the start of the cycle
        engine::Color color{1.0f};
    };
    ZoneController(ScoreController* scoreController, std::vector<Zone> zone);

    int ZoneCount() const override { return _zoneCount; }
    const engine::Color& CurrentZoneColor() const { return _currentZoneColor; }
    engine::Event<const engine::Color&> OnZoneChange;
    // The zone colors cycle every 0.2 s until cancelled; a second call cycles twice as fast.
    void InvokePowerupZoneUpdate();
    void CancelPowerupZoneUpdate();
    const std::vector<Zone>& Zones() const { return zone; }

    void Awake() override;
    void Update() override { TrackZone(); }

    engine::Ref<ScoreController> scoreController;
    std::vector<Zone> zone;

private:
    void UpdateZone();
    void TrackZone();
    void PowerupZoneUpdate();
    engine::Routine RepeatPowerupZoneUpdate();

    int _zoneCount = -1;
    int _powerupZoneCount = 0;
    engine::Color _currentZoneColor{1.0f};
};

class UIManager final : public Singleton<UIManager> {
public:
    UIManager(engine::Label* scoreText, engine::Button* pauseButton);

    engine::Button* GetPauseButton() const { return pauseButton.Get(); }
    void OnPauseButtonPress();
    void UpdateScoreText(const std::string& txt);

    void OnEnable() override;
    void OnDisable() override { _pauseClick.Reset(); }

    engine::Ref<engine::Button> pauseButton;

private:
    engine::Ref<engine::Label> _scoreText;
    engine::Subscription _pauseClick;
};

class ScoreController final : public engine::Component, public Games::IScoreCounter {
public:
    explicit ScoreController(Utils::FloatingTextController* floatingText, float scorePickupTimer = 0.0f);

    std::int64_t ScoreCount() const override { return _score.Score(); }
    std::int64_t HighScore() const { return _highScore.Score(); }
    bool HighScoreSet() const { return _highScoreSet; }
    void UpdateScore(int points);
    void IncreaseScore(int points, bool showFloatingText);
    void ResetScore();

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowScore() const;

    engine::Ref<Utils::FloatingTextController> _floatingText;
    bool _highScoreSet = false;
    Games::SecuredScore _score;
    Games::SecuredScore _highScore;
    float _scorePickupTimer;  // points count double while positive; only counts down
};

class LevelManager final : public Singleton<LevelManager> {
public:
    using Entity = ConfigData::Remote::Games::FutureTwistGameEntity;

    struct Refs {
        TwistRunner* player = nullptr;
        PoolManager* poolManager = nullptr;
        ChunkGenerator* platformGenerator = nullptr;
        engine::Node* playerStartOrigin = nullptr;
        TwistCameraFollow* mainCam = nullptr;
        ScoreController* scoreController = nullptr;
        ZoneController* zoneController = nullptr;
        ForegroundGenerator* foreground = nullptr;
        TutorialManager* tutorialManager = nullptr;
        DistanceTracker* distanceTracker = nullptr;
        engine::CameraShake* cameraShake = nullptr;
    };
    explicit LevelManager(Refs refs);

    // The current zone's row; the first row until a zone change sets another.
    Entity ZoneSettings();
    void Init();
    void StartGame();
    void StartTutorial();
    // The tap: once the run is on, turns the track, and scores a point when the track turned.
    void RotateAllPlatforms();
    void UpdatScore(int points);
    void Pause();
    void OnPlayerDeathHandler();
    void OnPlayerFallHandler();
    void RevivePlayer();
    void ResetTutorial();
    void ResetAllPlatforms();
    void InvokePowerupZoneUpdate();
    void CancelPowerupZoneUpdate();
    // Row `index` of the table becomes the current zone's row (the last row past the end).
    void UpdateZone(int index);
    void DeactivateInputBlocker();

    bool GameStarted() const { return _gameStarted; }
    bool PlayerRevived() const { return _playerRevived; }
    float RotateCounter() const { return _rotateCounter; }
    int EndGamePopupsShown() const { return _endGamePopupsShown; }

    void Start() override { Init(); }
    void OnDestroy() override;

    engine::Ref<TwistRunner> player;
    engine::Ref<PoolManager> poolManager;
    engine::Ref<ChunkGenerator> platformGenerator;
    engine::Ref<engine::Node> playerStartOrigin;
    engine::Ref<TwistCameraFollow> mainCam;
    engine::Ref<ScoreController> scoreController;
    engine::Ref<ZoneController> zoneController;
    engine::Ref<ForegroundGenerator> foreground;
    engine::Ref<TutorialManager> tutorialManager;
    engine::Ref<DistanceTracker> distanceTracker;

private:
    // The end of a run, in one place: the stand-in panels now, the shared end-of-game flow later.
    void ShowEndGamePopup();
    void TutorialTap();
    void RotateTrack(bool scores);
    void After(float seconds, std::function<void()> action);
    engine::Routine Delayed(float seconds, std::function<void()> action);

    engine::Ref<engine::CameraShake> _cameraShake;
    UI::Popups::EndOfGameFlow _endOfGameFlow;
    engine::Subscription _onRevive;
    bool _playerRevived = false;
    glm::vec3 _lastPlayerPosition{0.0f};
    glm::quat _lastPlayerRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _rotateCounter = 0.0f;
    bool _rotatedOnce = false;
    bool _gameStarted = false;
    int _endGamePopupsShown = 0;
    std::optional<Entity> _zoneSettings;
};

}  // namespace FutureTwist
