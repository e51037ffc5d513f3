/*
 * Describes a character look's animation as data: parameters and states first, then the
 * transitions that join them by name. The names are a contract with CharacterAnimatorController,
 * which sets Move, OnHit and OnDeath and plays Jumping, Falling and FallingEnd directly. No
 * transition leads to Jumping or FallingEnd, so they are entered by Play.
 */
#include "game/utils/animation/character_state_graph.h"

#include "game/utils/animation/character_animation_state_event.h"

#include "engine/anim/state_machine.h"

#include <array>
#include <string>

namespace Game::Animation {
namespace {

using engine::Compare;
using Event = AnimationStateEvent::TypesOfEvent;

// A death swallows a hit raised with it (the last hit asks for both), so a revive does not flinch.
class DropPendingHit final : public engine::StateBehaviour {
public:
    void OnEnter(engine::StateMachine& machine, const engine::StateInfo& /*state*/) override {
        machine.ResetTrigger(engine::NameId::Of("OnHit"));
    }
};

std::shared_ptr<const engine::StateGraph> Build() {
    auto g = std::make_shared<engine::StateGraph>();
    g->AddFloat("Move");
    g->AddTrigger("OnHit");
    g->AddTrigger("OnDeath");

    g->AddState({.name = "Idle", .length = 1.6f});
    g->AddState({.name = "Run", .length = 0.45f});
    g->AddState({.name = "Hit", .length = 0.4f, .loop = false});
    // A factory rather than an object, so the shared graph holds no report lock of any one look.
    // The point is a share of the length: 0.3 of 0.5 is 0.15 into the jump.
    g->AddState({.name = "Jumping", .length = 0.5f, .loop = false, .behaviours = {[] {
                                                                       return std::make_unique<CharacterAnimationStateEvent>(
                                                                           AnimationClipKey::PrepareToJump, Event::End, 0.3f);
                                                                   }}});
    g->AddState({.name = "Falling", .length = 0.6f});
    g->AddState({.name = "FallingEnd", .length = 0.3f, .loop = false});
    // Reports at 0.95 of 0.9, or 0.855 in. A point of 1 would wait for a time beyond the end, as
    // the report needs the time to exceed it.
    g->AddState(
        {.name = "Death",
         .length = 0.9f,
         .loop = false,
         .behaviours = {[] { return std::make_unique<CharacterAnimationStateEvent>(AnimationClipKey::Death, Event::End, 0.95f); },
                        [] { return std::make_unique<DropPendingHit>(); }}});

    const engine::Condition running{"Move", Compare::Greater, 0.5f};
    const engine::Condition standing{"Move", Compare::Less, 0.5f};
    const std::array<std::string, 6> living = {"Idle", "Run", "Hit", "Jumping", "Falling", "FallingEnd"};
    // Death is not in the list, so neither trigger can restart it or turn it into a hit.
    for (const std::string& from : living) {
        g->AddTransition({.from = from, .to = "Death", .conditions = {{"OnDeath", Compare::Set}}});
        g->AddTransition({.from = from, .to = "Hit", .conditions = {{"OnHit", Compare::Set}}});
    }
    g->AddTransition({.from = "Idle", .to = "Run", .conditions = {running}});
    g->AddTransition({.from = "Run", .to = "Idle", .conditions = {standing}});
    for (const char* from : {"Hit", "FallingEnd"}) {
        g->AddTransition({.from = from, .to = "Run", .conditions = {running}, .exitTime = 1.0f});
        g->AddTransition({.from = from, .to = "Idle", .exitTime = 1.0f});
    }
    g->AddTransition({.from = "Jumping", .to = "Falling", .exitTime = 1.0f});
    // No exit time is set, so Move must be down to 0 when Death is entered; at 1 this condition
    // already holds, before the report at 0.95.
    g->AddTransition({.from = "Death", .to = "Run", .conditions = {running}});
    return g;
}

}  // namespace

std::shared_ptr<const engine::StateGraph> CharacterStateGraph() {
    static const std::shared_ptr<const engine::StateGraph> graph = Build();
    return graph;
}

}  // namespace Game::Animation
