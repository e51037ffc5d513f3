#include "game/utils/animation/character_animator_controller.h"

#include "engine/anim/state_machine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"

#include <memory>
#include <utility>

namespace Game::Animation {
namespace {

// Turned into ids once, when the facade is first used.
struct Names {
    engine::NameId move = engine::NameId::Of("Move");
    engine::NameId onHit = engine::NameId::Of("OnHit");
    engine::NameId onDeath = engine::NameId::Of("OnDeath");
    engine::NameId onDash = engine::NameId::Of("OnDash");
    engine::NameId prepareToJump = engine::NameId::Of("PrepareToJump");
    engine::NameId jumping = engine::NameId::Of("Jumping");
    engine::NameId falling = engine::NameId::Of("Falling");
    engine::NameId fallingEnd = engine::NameId::Of("FallingEnd");
};

const Names& N() {
    static const Names names;
    return names;
}

constexpr double kBlinkSeconds = 0.1;

}  // namespace

void CharacterAnimatorController::Awake() {
    Machine();
    onAnimationExit.Reserve(4);
}

engine::StateMachine* CharacterAnimatorController::Machine() {
    if (!_found) {
        // Builders may drive the look before it wakes; take the parts on first use.
        _found = true;
        _animator = GetNode().GetComponentInChildren<engine::StateMachine>(true);
        std::vector<engine::MeshRenderer*> renderers;
        GetNode().GetComponentsInChildren(renderers, true);
        _renderers.assign(renderers.begin(), renderers.end());
    }
    return _animator.Get();
}

void CharacterAnimatorController::ToggleRunAnim(bool toggleRun) {
    if (auto* machine = Machine()) {
        machine->SetFloat(N().move, toggleRun ? 1.0f : 0.0f);
    }
}

void CharacterAnimatorController::PlayOnHit() {
    if (auto* machine = Machine()) {
        machine->SetTrigger(N().onHit);
    }
}

void CharacterAnimatorController::PlayDeath(std::function<void()> onComplete) {
    // Held here, with a handler of one word, so that a death during play allocates nothing.
    _onDeathComplete = std::move(onComplete);
    _deathWatch = onAnimationExit.Add([this](AnimationClipKey clip) {
        if (clip != AnimationClipKey::Death) {
            return;
        }
        _deathWatch.Reset();
        const std::function<void()> done = std::exchange(_onDeathComplete, nullptr);
        if (done) {
            done();
        }
    });
    if (auto* machine = Machine()) {
        machine->SetTrigger(N().onDeath);
    }
}

void CharacterAnimatorController::PlayJump(const std::function<void()>& onPrepareComplete) {
    if (auto* machine = Machine()) {
        machine->Play(N().jumping);
    }
    if (onPrepareComplete) {
        onPrepareComplete();
    }
}

void CharacterAnimatorController::PlayFalling() {
    if (auto* machine = Machine()) {
        machine->Play(N().falling);
    }
}

void CharacterAnimatorController::PlayFallingEnd() {
    if (auto* machine = Machine()) {
        machine->Play(N().fallingEnd);
    }
}

void CharacterAnimatorController::ToggleInvincibilityEffect(bool active) {
    Machine();
    // Never two blinkers: a second one would fight the first and could end hidden.
    if (_blinkRoutine) {
        StopRoutine(_blinkRoutine);
        _blinkRoutine = {};
    }
    if (active && IsActiveAndEnabled()) {
        _blinkRoutine = StartRoutine(Blink());
        return;
    }
    Show(true);
}

void CharacterAnimatorController::OnDisable() {
    // Routines stop with the component; the look must not stay hidden half-way through a blink.
    _blinkRoutine = {};
    Show(true);
}

void CharacterAnimatorController::Show(bool shown) {
    for (auto& renderer : _renderers) {
        if (renderer) {
            renderer->SetEnabled(shown);
        }
    }
}

engine::Routine CharacterAnimatorController::Blink() {
    bool shown = true;
    for (;;) {
        shown = !shown;
        Show(shown);
        co_await engine::Wait::Seconds(kBlinkSeconds);
    }
}

}  // namespace Game::Animation
