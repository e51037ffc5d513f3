#pragma once
// The runner's lives, shield and hits. Hazards met while the shield is up or while invincible are
// destroyed; otherwise they cost a life. Once the last life is gone the runner takes nothing more
// until it is revived, so a death is reported once however many hazards follow.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/label.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <functional>

namespace Games::Run {

class Difficulty;

class CharacterLifeController final : public engine::Component {
public:
    static constexpr int kMaxHp = 3;

    // `shield`: the bubble's renderer; `healthText` may be null.
    CharacterLifeController(Difficulty& difficulty, Utils::TriggerColliderWrapper& triggerCollider, engine::MeshRenderer& shield,
                            engine::Label* healthText);

    engine::Event<int> OnHpCountChangeEvent;
    engine::Event<> OnGetHit;
    engine::Event<> OnPlayerDeadEvent;
    engine::Event<> OnPlayerRevivedEvent;
    engine::Event<> OnEnemyKilledEvent;

    int HpCount() const { return _hpCount; }
    void SetHpCount(int count);
    bool Invincibility() const { return _invincibility; }
    void SetInvincibility(bool on) { _invincibility = on; }
    float ShieldCounter() const { return _shieldCounter; }
    bool ShieldActive() const { return _shieldCounter > 0.0f; }
    // Tests and the tutorial's authored starts set the shield time directly.
    void SetShieldCounter(float seconds) { _shieldCounter = seconds; }

    void Revive(int hpCount);

    void Awake() override;
    void Update() override;

    // Whether the bubble shows with `secondsLeft` of shield: solid above 2 s, then blinking on while
    // (seconds mod 0.5) > 0.25.
    static bool ShieldShown(float secondsLeft);

private:
    void OnTriggerEntered(engine::Collider& other);
    void TakeDamage();

    engine::Ref<Difficulty> _difficulty;
    engine::Ref<Utils::TriggerColliderWrapper> _triggerCollider;
    engine::Ref<engine::MeshRenderer> _shield;
    engine::Ref<engine::Label> _healthText;
    int _hpCount = kMaxHp;
    int _scorePickupCount = 0;
    float _shieldCounter = -1.0f;
    bool _invincibility = false;
    engine::Subscription _onEnter;
};

}  // namespace Games::Run
