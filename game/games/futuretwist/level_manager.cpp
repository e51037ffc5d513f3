/*
 * Runs one FutureTwist level: the distance covered picks the current zone, taps turn the track and
 * earn points, and the end of a run leads to a revive or the results. The zone tracker compares
 * the summed distance with the zone lengths and hands the new index to the hub, whose settings row
 * then gives the runner its acceleration. Taps, pickups, deaths and falls enter through the hub,
 * which passes them to the track, the score or the end-of-game flow. Init comes first; taps do
 * nothing until the run is marked as started one second later.
 */
#include "game/games/futuretwist/level_manager.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/camera_shake.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/audio/audio_library.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/config/config_manager.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/pool.h"
#include "game/games/futuretwist/scenery.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/types.h"
#include "game/utils/floating_text_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace FutureTwist {

namespace {
using ConfigData::ConfigManager;
using PlayerSavesResource::PlayerData;

constexpr float kStartDelay = 1.0f;
constexpr float kPowerupColorPeriod = 0.2f;

// The table's row `index`, or its last row past the end (the table holds at least one row).
const LevelManager::Entity& RowOrLast(int index) {
    const auto& rows = ConfigManager::FutureTwistConfig().Values;
    // The clamp also lifts a negative index: with five rows, index 7 reads row 4 and index -1
    // reads row 0.
    return rows.at(static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(rows.size()) - 1)));
}

void PlayEffect(Audio::SfxClipName clip) { Audio::AudioLibrary::PlayAudioClip(clip, std::nullopt, false); }
}  // namespace

// --- DistanceTracker -----------------------------------------------------------------------------

void DistanceTracker::FixedUpdate() {
    LevelManager* hub = LevelManager::InstanceIfAny();
    // _previousLoc stays put while recording is off or the runner is dead, so the next counted
    // step adds the straight line from the last counted position.
    if (!_record || hub == nullptr || !hub->player || hub->player->IsDead()) {
        return;
    }
    const glm::vec3 here = GetNode().WorldPosition();
    _totalDistance += glm::length(here - _previousLoc);
    _previousLoc = here;
}

// --- ZoneController ------------------------------------------------------------------------------

ZoneController::ZoneController(ScoreController* score, std::vector<Zone> zones)
    : scoreController(score), zone(std::move(zones)) {}

// Replaces the lengths given at construction with the table's, then enters zone 0: _zoneCount
// starts at -1 and UpdateZone adds one before it picks the color. The hub needs no call here, as
// its settings start at the first row anyway.
void ZoneController::Awake() {
    // A zone list longer than the table takes the last row's length for the zones past its end.
    for (std::size_t i = 0; i < zone.size(); ++i) {
        zone[i].length = static_cast<float>(RowOrLast(static_cast<int>(i)).ZoneLength);
    }
    UpdateZone();
}

void ZoneController::UpdateZone() {
    if (zone.empty()) {
        return;
    }
    ++_zoneCount;
    // Lengths are measured from the start of the cycle. With ends at 100, 250 and 400, zone 1
    // lasts 150 units, and passing 400 makes the count 3, which wraps to 0. Without the distance
    // reset, zone 0 would count as finished on the next check.
    if (_zoneCount >= static_cast<int>(zone.size())) {
        _zoneCount = 0;
        if (LevelManager* hub = LevelManager::InstanceIfAny(); hub && hub->distanceTracker) {
            hub->distanceTracker->ResetTotalDistance();
        }
    }
    _currentZoneColor = zone[static_cast<std::size_t>(_zoneCount)].color;
    OnZoneChange.Raise(_currentZoneColor);
}

void ZoneController::TrackZone() {
    LevelManager* hub = LevelManager::InstanceIfAny();
    // A count below zero means no zone was ever entered, which is also the case for an empty list,
    // so the indexing below stays in range.
    if (hub == nullptr || !hub->distanceTracker || _zoneCount < 0) {
        return;
    }
    if (hub->distanceTracker->TotalDistance() > zone[static_cast<std::size_t>(_zoneCount)].length) {
        UpdateZone();
        // Called after UpdateZone has wrapped the count, so the hub's settings go back to the
        // first row together with the color.
        hub->UpdateZone(_zoneCount);
    }
}

void ZoneController::InvokePowerupZoneUpdate() { StartRoutine(RepeatPowerupZoneUpdate()); }

engine::Routine ZoneController::RepeatPowerupZoneUpdate() {
    for (;;) {
        PowerupZoneUpdate();
        co_await engine::Wait::Seconds(kPowerupColorPeriod);
    }
}

void ZoneController::PowerupZoneUpdate() {
    if (zone.empty()) {
        return;
    }
    // Uses its own counter, which keeps its place between power-ups; with three zones it runs 1,
    // 2, 0, 1. _zoneCount and _currentZoneColor are left alone, so the real zone is still known
    // when the cycling ends.
    _powerupZoneCount = (_powerupZoneCount + 1) % static_cast<int>(zone.size());
    OnZoneChange.Raise(zone[static_cast<std::size_t>(_powerupZoneCount)].color);
}

void ZoneController::CancelPowerupZoneUpdate() {
    StopAllRoutines();  // every cycle started, however many power-ups overlapped
    // One step back and UpdateZone's step forward land on the same zone and raise its color again:
    // 2 goes to 1 and back to 2, and 0 goes to -1 and back to 0. The count never reaches the wrap
    // this way, so the distance is kept.
    _zoneCount = std::max(-1, _zoneCount - 1);
    UpdateZone();
}

// --- UIManager -----------------------------------------------------------------------------------

UIManager::UIManager(engine::Label* scoreText, engine::Button* pause) : pauseButton(pause), _scoreText(scoreText) {}

void UIManager::OnEnable() {
    // Subscribed on each enable because OnDisable drops the subscription.
    if (pauseButton) {
        _pauseClick = pauseButton->OnClick.Add([this] { OnPauseButtonPress(); });
    }
}

void UIManager::OnPauseButtonPress() {
    if (LevelManager* hub = LevelManager::InstanceIfAny()) {
        hub->Pause();
    }
}

void UIManager::UpdateScoreText(const std::string& txt) {
    if (_scoreText) {
        _scoreText->SetText(txt);
    }
}

// --- ScoreController -----------------------------------------------------------------------------

ScoreController::ScoreController(Utils::FloatingTextController* floatingText, float scorePickupTimer)
    : _floatingText(floatingText), _scorePickupTimer(scorePickupTimer) {}

// The stored best has to be in place before points arrive, since IncreaseScore measures the
// running score against it.
void ScoreController::Start() { _highScore.SetScore(PlayerData::GetHighScore(EMiniGame::FutureTwist, 0)); }

void ScoreController::Update() { _scorePickupTimer -= engine::Time::DeltaTime(); }

void ScoreController::UpdateScore(int points) {
    if (_floatingText) {
        _floatingText->ShowFloatingText(1);  // the text says 1 whatever the points
    }
    IncreaseScore(points, false);
}

void ScoreController::IncreaseScore(int points, bool /*showFloatingText*/) {
    // With time left on the timer, 1 point counts as 2. The product is formed in 64 bits, so
    // doubling a large int cannot overflow.
    const std::int64_t gained = _scorePickupTimer > 0.0f ? 2LL * points : points;
    _score.SetScore(_score.Score() + gained);
    ShowScore();
    // Tutorial points are dropped when it ends: they never make a best.
    if (TutorialManager::IsTutorialPassed() && _score.Score() > _highScore.Score()) {
        // From here on the best follows the score point by point; merely equalling the old best
        // changes nothing. The flag tells OnDisable that there is something to save.
        _highScore.SetScore(_score.Score());
        _highScoreSet = true;
    }
}

// Leaves the best score and its flag as they are.
void ScoreController::ResetScore() {
    _score.SetScore(0);
    ShowScore();
}

void ScoreController::ShowScore() const {
    if (UIManager* ui = UIManager::InstanceIfAny()) {
        ui->UpdateScoreText(fmt::format("{}", _score.Score()));
    }
}

void ScoreController::OnDisable() {
    if (_highScoreSet) {
        PlayerData::SetNewHighScore(EMiniGame::FutureTwist, static_cast<std::int32_t>(_highScore.Score()));
        _highScoreSet = false;  // written once; a later enable and disable writes only a newer best
    }
}

// --- LevelManager --------------------------------------------------------------------------------

LevelManager::LevelManager(Refs refs)
    : player(refs.player),
      poolManager(refs.poolManager),
      platformGenerator(refs.platformGenerator),
      playerStartOrigin(refs.playerStartOrigin),
      mainCam(refs.mainCam),
      scoreController(refs.scoreController),
      zoneController(refs.zoneController),
      foreground(refs.foreground),
      tutorialManager(refs.tutorialManager),
      distanceTracker(refs.distanceTracker),
      _cameraShake(refs.cameraShake) {}

LevelManager::Entity LevelManager::ZoneSettings() {
    // Filled on first use, so a caller that asks before any zone change gets the first row;
    // UpdateZone replaces it later.
    if (!_zoneSettings) {
        _zoneSettings = ConfigManager::FutureTwistConfig().GetIncrementConfig(0);
    }
    return *_zoneSettings;
}

void LevelManager::UpdateZone(int index) { _zoneSettings = RowOrLast(index); }

void LevelManager::Init() {
    if (player) {
        player->SetViewCharacter(PlayerSavesResource::UserDataManager::UserSelectedCharacterId());
    }
    if (scoreController && zoneController) {
        _endOfGameFlow.Initialise(EMiniGame::FutureTwist, *scoreController, *zoneController);
    }
    _onRevive = _endOfGameFlow.OnReviveEvent.Add([this] { RevivePlayer(); });
    AnalyticsManager::MiniGameStart(std::string(ToString(EMiniGame::FutureTwist)));
    Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::FutureTwistMusic});
    if (platformGenerator && TutorialManager::IsTutorialPassed()) {
        // The track is there from the first frame; it grows with the run once the run starts.
        platformGenerator->AssignTarget(player.Get());
        platformGenerator->BuildAhead();
    }
    After(kStartDelay, [this] {
        // Asked when the delay ends, not when it starts, so the tutorial state at that moment
        // decides which way the run begins.
        if (TutorialManager::IsTutorialPassed()) {
            StartGame();
        } else {
            StartTutorial();
        }
    });
}

// Shared by both kinds of run. It sets the camera and runner going and lets taps through, but does
// not touch the track generator; StartGame adds that.
void LevelManager::StartTutorial() {
    if (mainCam) {
        mainCam->StartFollow();
    }
    if (player) {
        player->Run();
    }
    _gameStarted = true;
}

void LevelManager::StartGame() {
    StartTutorial();
    if (platformGenerator) {
        platformGenerator->AssignTarget(player.Get());
        platformGenerator->Resume();
    }
}

void LevelManager::RotateAllPlatforms() {
    if (!player || player->IsDead() || !_gameStarted) {
        return;
    }
    if (TutorialManager::IsTutorialPassed()) {
        // A tap the track ignores (it is still turning) scores nothing: fast tapping earns no coins.
        if (platformGenerator && platformGenerator->RotateAllPlatforms() > 0) {
            UpdatScore(1);
        }
        return;
    }
    TutorialTap();
}

void LevelManager::RotateTrack(bool scores) {
    // The generator's return value tells whether the tap took effect; 0 means that nothing turned.
    if (!platformGenerator || platformGenerator->RotateAllPlatforms() == 0) {
        return;  // an ignored tap neither scores nor uses up a turn the step allows
    }
    _rotateCounter -= 1.0f;
    if (scores) {
        UpdatScore(1);
    }
}

// Limits turns by tutorial step through _rotateCounter, the number of turns still allowed. Each
// turn that takes effect uses up one, and from step 3 on it also scores.
void LevelManager::TutorialTap() {
    const int index = tutorialManager ? tutorialManager->GetIndex() : 0;
    if (index == 1) {
        // Refilled on each tap, so this step never runs out of turns. A tap that turns the track
        // leaves 0 for the next step; an ignored one leaves 1.
        _rotateCounter = 1.0f;
        RotateTrack(false);
    } else if (_rotateCounter > 0.0f) {
        RotateTrack(index >= 3);
    }
    // Runs after the turn above, so the allowance set here is for the next tap. If the counter was
    // 0, the first tap of step 3 turns nothing but grants one turn, the second tap uses it, and
    // later ones do nothing. _rotatedOnce keeps the grant from repeating.
    if (index == 3 && !_rotatedOnce) {
        After(0.3f, [this] { DeactivateInputBlocker(); });
        _rotateCounter = 1.0f;
        _rotatedOnce = true;
    }
    if (index == 5) {
        After(0.2f, [this] { DeactivateInputBlocker(); });
        // Set again by each tap in this step, so turns do not run out here.
        _rotateCounter = 100.0f;
    }
}

void LevelManager::DeactivateInputBlocker() {
    if (tutorialManager) {
        tutorialManager->DeactivateInputBlocker();
    }
}

void LevelManager::UpdatScore(int points) {
    if (scoreController) {
        scoreController->UpdateScore(points);
    }
}

void LevelManager::Pause() {
    if (player && !player->IsDead()) {
        _endOfGameFlow.ShowPausePopup();
    }
}

void LevelManager::OnPlayerDeathHandler() {
    if (!player || player->IsDead()) {
        return;
    }
    PlayEffect(Audio::SfxClipName::Lose);
    // Saved while the body is still where the run ended, because RevivePlayer starts from this
    // position and rotation. KillPlayer then marks the runner dead, and the check at the top makes
    // later death or fall calls return, so one end of a run queues one popup.
    _lastPlayerPosition = player->GetNode().WorldPosition();
    _lastPlayerRotation = player->GetNode().WorldRotation();
    player->KillPlayer();
    if (_cameraShake) {
        _cameraShake->ShakeOnce(4.0f, 5.0f, 1.0f, 1.0f);
    }
    After(1.0f, [this] { ShowEndGamePopup(); });
    PlayEffect(Audio::SfxClipName::Lose);
}

void LevelManager::OnPlayerFallHandler() {
    if (!player || player->IsDead()) {
        return;
    }
    PlayEffect(Audio::SfxClipName::Lose);
    _lastPlayerPosition = player->GetNode().WorldPosition();
    _lastPlayerRotation = player->GetNode().WorldRotation();
    player->PlayerFall();
    // Twice the wait after a death, which leaves time for the runner and its block to sink.
    After(2.0f, [this] { ShowEndGamePopup(); });
    PlayEffect(Audio::SfxClipName::Lose);
}

void LevelManager::ShowEndGamePopup() {
    if (!player) {
        return;
    }
    // Stays inactive until RevivePlayer switches it on again.
    player->GetNode().SetActive(false);
    if (platformGenerator) {
        platformGenerator->ResetAllObstacleBlocks();
    }
    ++_endGamePopupsShown;
    // A run has one revive: the first end offers it, and an end after a revive goes straight to
    // the results.
    if (_playerRevived) {
        _endOfGameFlow.ShowRewardsPopup();
    } else {
        _endOfGameFlow.ShowRestartPopup();
    }
}

void LevelManager::RevivePlayer() {
    if (!player) {
        return;
    }
    PlayEffect(Audio::SfxClipName::Revive);
    _playerRevived = true;
    // Not where the run ended: the block under a fallen runner has sunk, and spikes or a wall may
    // be on top; it stands on the first block ahead that is clear, its sunk block put back.
    if (BlocksManager* under = player->CurrentBlock()) {
        under->ResetPlatformBlock();
    }
    glm::vec3 spot = _lastPlayerPosition;
    if (platformGenerator) {
        // Just z moves, while x and y stay as saved. With no clear block found, the runner returns
        // to the z where it stopped.
        spot.z = platformGenerator->SafeBlockAhead(spot.z).value_or(spot.z);
    }
    player->GetNode().SetWorldPosition(spot);
    player->GetNode().SetWorldRotation(_lastPlayerRotation);
    player->GetNode().SetActive(true);  // before the revive, whose blinking needs it active
    player->Revive();
    // Revive allows movement but does not start the run animation; Run does, as the death or fall
    // cleared the running state.
    player->Run();
    if (mainCam) {
        // Comes last because it reads the runner's new position.
        mainCam->SnapBehindTarget();
    }
}

void LevelManager::ResetTutorial() {
    // Both go back to their starting values, so step 3 can grant its single turn again.
    _rotateCounter = 0.0f;
    _rotatedOnce = false;
    // The track follows 0.1 s later, while the objectives, score, distance and runner are reset at
    // once.
    After(0.1f, [this] { ResetAllPlatforms(); });
    if (tutorialManager) {
        tutorialManager->ResetObjectives();
    }
    if (scoreController) {
        scoreController->ResetScore();
    }
    if (distanceTracker) {
        distanceTracker->ResetTotalDistance();
    }
    if (player && playerStartOrigin) {
        player->GetNode().SetWorldPosition(playerStartOrigin->WorldPosition());
        player->GetNode().SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void LevelManager::ResetAllPlatforms() {
    if (platformGenerator) {
        platformGenerator->ResetAllPlatforms();
    }
}

void LevelManager::InvokePowerupZoneUpdate() {
    if (zoneController) {
        zoneController->InvokePowerupZoneUpdate();
    }
}

void LevelManager::CancelPowerupZoneUpdate() {
    if (zoneController) {
        zoneController->CancelPowerupZoneUpdate();
    }
}

void LevelManager::After(float seconds, std::function<void()> action) { StartRoutine(Delayed(seconds, std::move(action))); }

// Takes the action by value: the coroutine keeps its own copy across the wait, when the caller's
// is already gone.
engine::Routine LevelManager::Delayed(float seconds, std::function<void()> action) {
    co_await engine::Wait::Seconds(seconds);  // game time: a frozen game holds it
    action();
}

void LevelManager::OnDestroy() {
    // The time scale is shared by the whole engine, so a scale set during this level would
    // otherwise carry over to whatever runs next.
    engine::Time::SetTimeScale(1.0f);
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        music->Stop();
    }
}

}  // namespace FutureTwist
