#pragma once
// The StackJump character: jumps on a tap, lands through the trigger under its feet and dies when a
// block hits its body.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace Game::Animation {
class CharacterAnimatorController;
}

namespace StackJump {

class DeathCheck;
class GroundCheck;
class JumpLogic;

class PlayerController final : public engine::Component {
public:
    static constexpr float kBirdDrop = 0.4f;  // the bird's look sits lower in its container

    engine::Event<> OnPlayerLandedEvent;
    engine::Event<> OnPlayerDeathEvent;

    PlayerController(GroundCheck& groundCheck, DeathCheck& deathCheck, engine::Node& viewContainer, JumpLogic& jumpLogic);

    // Replaces the look with the character's, under the view container.
    void SetViewCharacter(int characterId, std::string_view name);
    void Jump();
    void Revive();

    bool IsDead() const { return _isDead; }
    bool CanJump() const { return _canJump; }
    const glm::vec3& LastGroundCheck() const { return _lastGroundCheck; }
    Game::Animation::CharacterAnimatorController* Animator() const { return _characterAnimator.Get(); }

    void Start() override;

private:
    void OnGroundReset();
    void OnAdvance();
    void OnDeath();

    engine::Ref<GroundCheck> _groundCheck;
    engine::Ref<DeathCheck> _deathCheck;
    engine::Ref<engine::Node> _viewContainer;
    engine::Ref<JumpLogic> _jumpLogic;
    engine::Ref<engine::Node> _look;
    engine::Ref<Game::Animation::CharacterAnimatorController> _characterAnimator;
    bool _canJump = true;              // cleared by a jump, set by a landing or the jump's end
    bool _isDead = false;              // set by a body contact, cleared by Revive
    glm::vec3 _lastGroundCheck{0.0f};  // the position at the last ground contact while alive
    engine::Subscription _onGroundReset;
    engine::Subscription _onAdvance;
    engine::Subscription _onDeath;
};

}  // namespace StackJump
