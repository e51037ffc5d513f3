/*
 * Moves the runner, turns trigger contacts into changes of its state, and lets the camera end the
 * run. The sensors find the runner through the level hub: an obstacle block stops it, a go-check
 * marker sets it off again, and a deadly obstacle reports a death to the hub. While the runner
 * stands still the camera closes in, and once it is too near it reports a fall. The dead,
 * invincible and revive-grace states decide which contacts count. To bring the runner back, the
 * hub places and activates it, then calls Revive and Run, in that order.
 */
#include "game/games/futuretwist/player.h"

#include "engine/anim/smooth_damp.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/config/config_manager.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/meta/character_looks.h"
#include "game/utils/animation/character_animator_controller.h"
#include "game/utils/lerp_extensions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace FutureTwist {

namespace {
constexpr float kGrowTime = 0.25f;
constexpr float kCatchDistance = 5.0f;
constexpr float kMinTurnDistance = 0.5f;  // the turn stays defined even right over the runner
constexpr float kDistanceScoreStep = 5.0f;
constexpr float kReviveGraceSeconds = 1.5f;

LevelManager* Hub() { return LevelManager::InstanceIfAny(); }
// Null when there is no hub or the hub has no runner, so a non-null result also proves that the
// hub exists.
TwistRunner* HubRunner() {
    LevelManager* hub = Hub();
    return hub ? hub->player.Get() : nullptr;
}
bool IsPlayer(const engine::Collider& other) { return other.CompareTag(Constants::TAG_PLAYER); }
// Null for a collider whose node has no Tag; callers check before reading the name.
const Tag* TagOf(const engine::Collider& other) { return other.GetNode().GetComponent<Tag>(); }
void PlayEffect(Audio::SfxClipName clip) { Audio::AudioLibrary::PlayAudioClip(clip, std::nullopt, false); }
}  // namespace

// --- PlayerGrow ----------------------------------------------------------------------------------

void PlayerGrow::DoGrowLogics(float duration, glm::vec3 startScale, glm::vec3 endScale) {
    // On an inactive node the scale stays as it is; the end scale is not applied either.
    if (!GetNode().ActiveInTree()) {
        return;
    }
    if (_grow) {
        StopRoutine(_grow);  // a shrink that starts during a grow takes over from where it stands
    }
    // The ends are kept here so that the tween's function captures one word and allocates nothing.
    _growFrom = startScale;
    _growTo = endScale;
    _grow = Utils::LerpExtensions::LerpRoutine(*this, duration, [this](float t) {
        GetNode().SetLocalScale(t >= 1.0f ? _growTo : _growFrom + (_growTo - _growFrom) * t);  // the end exactly
    });
}

// --- TwistRunner ---------------------------------------------------------------------------------

TwistRunner::TwistRunner(glm::vec3 runDirection, Refs refs)
    : direction(runDirection),
      playerRigidBody(refs.playerRigidBody),
      viewContainer(refs.viewContainer),
      playerMove(refs.playerMove),
      powerupFX(refs.powerupFX) {}

// Records what Revive and the end of invincibility put back, so it has to run before a fall
// loosens the constraints or a power-up changes the size.
void TwistRunner::Awake() {
    if (playerRigidBody) {
        _origConstraints = playerRigidBody->Constraints();
    }
    if (viewContainer) {
        _playerOrigSize = viewContainer->GetNode().LocalScale();
    }
}

void TwistRunner::Start() {
    _isRunning = false;
    const auto& config = ConfigData::ConfigManager::FutureTwistConfig();
    speed = config.BaseSpeed;
    maxSpeed = config.MaxSpeed;
}

void TwistRunner::Update() {
    const float dt = engine::Time::DeltaTime();
    // Counted before the _canRun check, so the grace period also runs out while the runner stands
    // still.
    if (_reviveGrace > 0.0f) {
        _reviveGrace -= dt;
        if (_reviveGrace <= 0.0f && _characterAnimator) {
            _characterAnimator->ToggleInvincibilityEffect(false);
        }
    }
    if (!_canRun) {
        return;
    }
    // Uses the speed from before this frame's gain. The direction is not normalized here, so its
    // length scales the speed too.
    GetNode().Translate(direction * speed * dt);
    if (speed < maxSpeed) {
        if (LevelManager* hub = Hub()) {
            // For example, at 9.99 with a maximum of 10, an acceleration of 1 and a 0.02 s frame,
            // the speed becomes 10.01 and then stays there.
            speed += dt * hub->ZoneSettings().Acceleration;  // not clamped: may pass maxSpeed by one step
        }
    }
}

void TwistRunner::SetViewCharacter(int id) {
    if (!viewContainer) {
        return;
    }
    engine::Node& holder = viewContainer->GetNode();
    // Counting up by index relies on Destroy leaving the child in the holder for now; if it were
    // removed at once, every second child would be skipped.
    for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
        engine::Destroy(holder.Child(i));
    }
    engine::Node& look = CreateCharacterLook(id, holder);
    // Replaces the pointer to the old look's animator, and the new look starts out standing.
    _characterAnimator = look.GetComponentInChildren<Game::Animation::CharacterAnimatorController>(true);
    ToggleRunAnim(false);
}

void TwistRunner::SetCurrentBlock(BlocksManager* block) { _currentBlock = block; }
BlocksManager* TwistRunner::CurrentBlock() const { return _currentBlock.Get(); }

void TwistRunner::ToggleRunAnim(bool on) {
    if (_characterAnimator) {
        _characterAnimator->ToggleRunAnim(on);
    }
}

// _canRun lets Update move the runner, while _isRunning follows the animation. Keeping them apart
// lets repeated calls, such as one from each go-check marker, leave a running animation alone.
void TwistRunner::Run() {
    _canRun = true;
    if (!_isRunning) {
        _isRunning = true;
        ToggleRunAnim(true);
    }
}

void TwistRunner::StopRun() {
    _canRun = false;
    if (_isRunning) {
        _isRunning = false;
        ToggleRunAnim(false);
    }
}

void TwistRunner::KillPlayer() {
    PlayEffect(Audio::SfxClipName::RunLifeLost);
    _isDead = true;
    StopRun();
    if (playerRigidBody) {
        // Kinematic, so physics no longer pushes the body while the runner is dead; Revive turns
        // this off.
        playerRigidBody->SetKinematic(true);
    }
}

void TwistRunner::PlayerFall() {
    PlayEffect(Audio::SfxClipName::RunLifeLost);
    _isRunning = false;
    // Set before the block moves down, because PlayerGroundCheck leaves a block alone when a dead
    // runner exits it.
    _isDead = true;
    _canRun = false;
    if (playerRigidBody) {
        // Clears just the vertical freeze so that the body can drop; the other constraints stay in
        // force.
        playerRigidBody->SetConstraints(playerRigidBody->Constraints() & ~engine::BodyConstraints::FreezePositionY);
    }
    if (_currentBlock) {
        _currentBlock->MoveDown();
    }
    if (playerMove) {
        playerMove->MoveDown();
    }
    ToggleRunAnim(false);
}

// Undoes both ways a run can end: the kinematic body left by KillPlayer and the loosened
// constraints left by PlayerFall. The speed is kept, so the run goes on as fast as before.
// _isRunning stays false until Run is called.
void TwistRunner::Revive() {
    _isDead = false;
    _canRun = true;
    if (playerRigidBody) {
        playerRigidBody->SetKinematic(false);
        playerRigidBody->SetConstraints(_origConstraints);
        playerRigidBody->SetVelocity(glm::vec3(0.0f));  // a fallen body would otherwise keep dropping
    }
    if (playerMove) {
        playerMove->Stop();
    }
    _reviveGrace = kReviveGraceSeconds;
    if (_characterAnimator) {
        _characterAnimator->ToggleInvincibilityEffect(true);
    }
}

void TwistRunner::DoInvincibilityEffect() {
    if (_invincibility) {
        StopRoutine(_invincibility);  // the running one ends without switching invincibility off
    }
    // A second pickup starts the full duration again instead of adding to it: with a duration of 5
    // s, picking one up after 3 s gives 8 s in total.
    _invincibility = StartRoutine(InvincibilityEffect());
}

engine::Routine TwistRunner::InvincibilityEffect() {
    float remaining = ConfigData::ConfigManager::FutureTwistConfig().PowerupDuration;
    Invincibility(true);
    while (remaining > 0.0f) {
        remaining -= engine::Time::DeltaTime();
        co_await engine::Wait::EndOfFrame();
    }
    Invincibility(false);
    // Cleared so that the next pickup does not try to stop a routine that has already ended.
    _invincibility = {};
}

void TwistRunner::Invincibility(bool on) {
    LevelManager* hub = Hub();
    if (viewContainer) {
        const float multiplier = static_cast<float>(ConfigData::ConfigManager::FutureTwistConfig().CharacterSizeMultiplier);
        // The goal is based on the original size, not the current one, so overlapping power-ups do
        // not stack: with a multiplier of 2, a second pickup still aims for 2, not 4. The tween
        // starts from the current scale to avoid a jump.
        const glm::vec3 goal = on ? _playerOrigSize * multiplier : _playerOrigSize;
        viewContainer->DoGrowLogics(kGrowTime, viewContainer->GetNode().LocalScale(), goal);
    }
    if (hub) {
        if (on) {
            // Overlapping pickups call this more than once without a cancel in between; the single
            // cancel at the end stops all the color cycles.
            hub->InvokePowerupZoneUpdate();
        } else {
            hub->CancelPowerupZoneUpdate();
        }
    }
    ActivatePowerupFX(on);
    _isInvincible = on;
}

void TwistRunner::ActivatePowerupFX(bool on) {
    if (powerupFX) {
        powerupFX->SetActive(on);
    }
}

// --- Sensors and volumes -------------------------------------------------------------------------

void PlayerGroundCheck::OnTriggerEnter(engine::Collider& other) {
    const Tag* tag = TagOf(other);
    auto* block = other.GetNode().GetComponent<BlocksManager>();
    TwistRunner* runner = HubRunner();
    if (tag && tag->TagName() == ETag::ChunkBlock && block && runner) {
        runner->SetCurrentBlock(block);
    }
}

void PlayerGroundCheck::OnTriggerExit(engine::Collider& other) {
    const Tag* tag = TagOf(other);
    auto* block = other.GetNode().GetComponent<BlocksManager>();
    TwistRunner* runner = HubRunner();
    // A dead runner is left out because its block has been sent down by PlayerFall; RevivePlayer
    // resets that block later.
    if (tag && tag->TagName() == ETag::ChunkBlock && block && runner && !runner->IsDead()) {
        block->MoveBack();
    }
}

void ObstacleSensor::OnTriggerEnter(engine::Collider& other) {
    const Tag* tag = TagOf(other);
    TwistRunner* runner = HubRunner();
    // An invincible runner passes obstacle blocks without stopping. A dead one is ignored so that
    // a go-check marker cannot set it running.
    if (tag == nullptr || runner == nullptr || runner->IsInvincible() || runner->IsDead()) {
        return;
    }
    if (tag->TagName() == ETag::ObstacleBlock) {
        // Stopping is not the end of the run yet: the camera now closes in, and the player has
        // until it catches up to twist the way clear.
        runner->StopRun();
    } else if (tag->TagName() == ETag::GoCheck) {
        runner->Run();
    }
}

void KillPlayerObstacle::OnTriggerEnter(engine::Collider& other) {
    LevelManager* hub = Hub();
    TwistRunner* runner = HubRunner();
    if (IsPlayer(other) && runner && !runner->IsInvincible() && !runner->InReviveGrace()) {
        hub->OnPlayerDeathHandler();
    }
}

// --- Pickups -------------------------------------------------------------------------------------

void Pickup::Awake() {
    engine::Node& node = GetNode();
    _origPos = node.LocalPosition();
    _origRot = node.WorldRotation();
    _origScale = node.LocalScale();
    _origParent = node.Parent();
}

void Pickup::DeactivateAndReset() {
    engine::Node& node = GetNode();
    // The parent comes first, since the saved position and scale are relative to it.
    node.SetParent(_origParent.Get(), false);
    node.SetLocalPosition(_origPos);
    node.SetLocalRotation(_origRot);
    node.SetLocalScale(_origScale);
    // Switched off rather than destroyed, so the same node can be used again.
    node.SetActive(false);
}

void PointsPickup::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) {
        return;
    }
    if (LevelManager* hub = Hub()) {
        // Goes through the hub like a scoring tap, so it gets the same floating text and doubling.
        hub->UpdatScore(1);
    }
    DeactivateAndReset();
    Audio::VibrationsManager::PlayVibration();
    PlayEffect(Audio::SfxClipName::StackJumpPointMultiplier);
}

void PowerupPickup::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) {
        return;
    }
    if (TwistRunner* runner = HubRunner()) {
        PlayEffect(Audio::SfxClipName::RunShieldCollected);
        // The routine runs on the runner, so switching this pickup off below does not cut the
        // effect short.
        runner->DoInvincibilityEffect();
    }
    DeactivateAndReset();
    Audio::VibrationsManager::PlayVibration();
}

// --- Camera --------------------------------------------------------------------------------------

void TwistCameraFollow::Start() {
    if (target && camTransform) {
        // The placement at this moment becomes the framing for the whole run, so the camera and
        // runner must already stand at their intended distance.
        offset = camTransform->WorldPosition() - target->GetNode().WorldPosition();
    }
}

void TwistCameraFollow::SnapBehindTarget() {
    // Drops the smoothing speed left from closing in; otherwise the next update would carry the
    // camera on past its place.
    velocity = glm::vec3(0.0f);
    if (target && camTransform) {
        camTransform->SetWorldPosition(target->GetNode().WorldPosition() + offset);
        camTransform->SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void TwistCameraFollow::LateUpdate() {
    if (!_startFollow || !target) {
        return;
    }
    const glm::vec3 runner = target->GetNode().WorldPosition();
    engine::Node& self = GetNode();
    if (!target->IsDead()) {
        const bool running = target->IsRunning();
        // Follows in x and z and keeps the camera's own height.
        glm::vec3 goal{runner.x + offset.x, self.WorldPosition().y, runner.z + offset.z};
        // The tutorial never lets the camera catch a standing runner, so it keeps it in view rather
        // than drifting up to and past it while the player learns to twist.
        if (!running && TutorialManager::IsTutorialPassed()) {
            // Moves the goal forward so that the gap shrinks. With an offset of -8 and a
            // multiplier of 10, for example, the camera heads for a point 2 units past the runner
            // and gets within the catch distance on the way.
            goal.z += _killCamTargetMultiplier;
        }
        const glm::vec3 next = engine::SmoothDamp(self.WorldPosition(), goal, velocity, running ? SmoothTime : _killCamSmoothTime,
                                                  engine::kUnlimitedSpeed, engine::Time::DeltaTime());
        if (camTransform) {
            camTransform->SetWorldPosition(next);
            camTransform->SetWorldRotation(CloseInTurn(runner.z - next.z));
        }
    }
    LevelManager* hub = Hub();
    if (runner.z - self.WorldPosition().z < kCatchDistance && TutorialManager::IsTutorialPassed() && hub) {
        // May be called again on later frames while the gap stays small; the hub ignores it once
        // the runner is dead.
        hub->OnPlayerFallHandler();
    }
}

// Closing in from its usual distance along a fixed line of sight, the camera would lose the runner
// off the bottom-left of a narrow screen well before the catch; it turns just enough to keep the
// runner where it was framed, with no roll.
glm::quat TwistCameraFollow::CloseInTurn(float behind) const {
    const glm::vec3 framed = -offset;
    // Written as a negated comparison so that a NaN distance also gives no turn. At or beyond the
    // usual distance the camera looks straight ahead.
    if (!(behind < framed.z)) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 now(framed.x, framed.y, std::max(behind, kMinTurnDistance));
    // Undoes the usual line of sight and applies the current one, which gives the turn between the
    // two. With an offset of (2, 6, -8) the usual line is (-2, -6, 8); at 5 units behind it
    // becomes (-2, -6, 5), so the camera tips further down.
    return glm::quatLookAtLH(glm::normalize(now), up) * glm::inverse(glm::quatLookAtLH(glm::normalize(framed), up));
}

void DistanceScore::Update() {
    const float x = GetNode().WorldPosition().x;
    // The first update just records the starting x, so a start far from zero does not score.
    if (!_started) {
        _lastX = x;
        _started = true;
    }
    if (std::abs(x - _lastX) >= kDistanceScoreStep) {
        // Measures on from the current x, not from the exact step: scoring at 5.3 puts the next
        // point at 10.3. A jump of 12 units in one frame raises a single point, and movement in
        // either direction counts.
        _lastX = x;
        OnDistanceScore.Raise(1);
    }
}

}  // namespace FutureTwist
