#pragma once
// The twist runner: runs along +z on the blocks' tops, stops at obstacle blocks, starts again at
// go-check markers, grows and turns invincible with a power-up. Its sensors, the volumes that act on
// it, the pickups and the camera that follows it and catches it when it stands too long.
// Main thread only; trigger contacts come from the physics step.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Collider;
class Node;
}  // namespace engine
namespace Game::Animation {
class CharacterAnimatorController;
}

namespace FutureTwist {

class BlockMove;
class BlocksManager;

// Tweens its node's local scale.
class PlayerGrow final : public engine::Component {
public:
    // From startScale to endScale over `duration`; the last frame sets endScale exactly. Nothing
    // happens while the node is inactive.
    void DoGrowLogics(float duration, glm::vec3 startScale, glm::vec3 endScale);

private:
    engine::RoutineId _grow;
    glm::vec3 _growFrom{1.0f};  // the running tween's ends, set by DoGrowLogics
    glm::vec3 _growTo{1.0f};
};

class TwistRunner final : public engine::Component {
public:
    struct Refs {
        engine::RigidBody* playerRigidBody = nullptr;
        PlayerGrow* viewContainer = nullptr;
        BlockMove* playerMove = nullptr;
        engine::Node* powerupFX = nullptr;
    };
    TwistRunner(glm::vec3 direction, Refs refs);

    void SetViewCharacter(int id);
    void Run();
    void StopRun();
    void KillPlayer();
    void PlayerFall();
    // Back to life, running, and for a moment (blinking) proof against spikes so that the player
    // can get their bearings before the first twist.
    void Revive();
    // A second power-up restarts the full duration and grows from the current scale.
    void DoInvincibilityEffect();
    void SetCurrentBlock(BlocksManager* block);
    void Invincibility(bool on);
    void ActivatePowerupFX(bool on);

    bool IsDead() const { return _isDead; }
    bool CanRun() const { return _canRun; }
    bool IsRunning() const { return _isRunning; }
    bool IsInvincible() const { return _isInvincible; }
    bool InReviveGrace() const { return _reviveGrace > 0.0f; }
    BlocksManager* CurrentBlock() const;
    Game::Animation::CharacterAnimatorController* CharacterAnimator() const { return _characterAnimator.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

    float speed = 0.0f;
    float maxSpeed = 0.0f;
    glm::vec3 direction;
    engine::Ref<engine::RigidBody> playerRigidBody;
    engine::Ref<PlayerGrow> viewContainer;
    engine::Ref<BlockMove> playerMove;
    engine::Ref<engine::Node> powerupFX;

private:
    engine::Routine InvincibilityEffect();
    void ToggleRunAnim(bool on);

    bool _isDead = false;
    bool _canRun = false;     // set by Run, cleared by StopRun and the deaths
    bool _isRunning = false;  // what the run animation shows
    bool _isInvincible = false;
    engine::Ref<BlocksManager> _currentBlock;
    engine::Ref<Game::Animation::CharacterAnimatorController> _characterAnimator;
    engine::BodyConstraints _origConstraints = engine::BodyConstraints::None;
    glm::vec3 _playerOrigSize{1.0f};
    engine::RoutineId _invincibility;
    float _reviveGrace = 0.0f;  // seconds left
};

// Under the runner: the block it stands on, and the block it leaves slides back.
class PlayerGroundCheck final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// Ahead of the runner: obstacle blocks stop it, go-check markers start it.
class ObstacleSensor final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

class KillPlayerObstacle final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

// Base of the pickups: given back to where it was made.
class Pickup : public engine::Component {
public:
    void DeactivateAndReset();
    void Awake() override;

private:
    glm::vec3 _origPos{0.0f};
    glm::quat _origRot{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation when made
    glm::vec3 _origScale{1.0f};
    engine::Ref<engine::Node> _origParent;
};

class PointsPickup final : public Pickup {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

class PowerupPickup final : public Pickup {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

// Follows the runner from behind; while the runner stands it drifts forward, and once it comes
// within 5 units the runner falls.
class TwistCameraFollow final : public engine::Component {
public:
    TwistCameraFollow(TwistRunner& runner, engine::Node& camera) : target(runner), camTransform(camera) {}

    void StartFollow() { _startFollow = true; }
    // Straight back to its place behind the runner: a revived runner is not caught where it stands.
    void SnapBehindTarget();
    bool Following() const { return _startFollow; }

    void Start() override;
    void LateUpdate() override;

    engine::Ref<TwistRunner> target;
    engine::Ref<engine::Node> camTransform;
    float SmoothTime = 0.3f;
    glm::vec3 offset{0.0f};
    glm::vec3 velocity{0.0f};

private:
    glm::quat CloseInTurn(float behind) const;

    float _killCamSmoothTime = 2.0f;
    float _killCamTargetMultiplier = 10.0f;
    bool _startFollow = false;  // set by the level hub when the run starts
};

// Raises a point every 5 units along x; nothing in this game listens, and the tutorial switches it off.
class DistanceScore final : public engine::Component {
public:
    engine::Event<int> OnDistanceScore;
    void Update() override;

private:
    float _lastX = 0.0f;
    bool _started = false;
};

}  // namespace FutureTwist
