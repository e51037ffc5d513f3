#pragma once
// A state machine on a node, running a shared StateGraph in game time.
//
// Each Update, in this order:
//   1. the current state's time advances by DeltaTime x the machine's speed x the state's speed;
//   2. the first transition that can fire does (the state's own, in order, then the from-any ones):
//      all its conditions hold and its exit time, if any, has been reached; the triggers it tests are
//      consumed. At most one transition per update, so a chain of states is walked one per frame;
//   3. every behaviour of the state now current gets OnUpdate.
// On a change of state the old state's behaviours get OnExit, then the new state starts at time 0 and
// its behaviours get OnEnter. Play(name) makes that change at once, inside the call (a state that is
// already current is entered again). A trigger stays set until a transition consumes it or it is
// reset. The normalised time is elapsed / length: 0 at the start, 1 at the end of the first loop, and
// it goes on growing (for states that do not loop too), so "past 0.5" happens once per entry.
//
// Setting a parameter that the graph does not have, or of another kind, logs a warning and changes
// nothing; so does Play with an unknown state. Behaviour callbacks run behind the failure boundary.
// A behaviour may call Play or set parameters from its callbacks; a Play made during a change of
// state takes effect when that change has finished. Main thread only.

#include "engine/anim/state_graph.h"
#include "engine/core/component.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class StateMachine;

// What a behaviour is told about its state.
struct StateInfo {
    NameId state;
    float normalizedTime = 0.0f;
    float length = 1.0f;
    bool loop = true;
};

// Code attached to one state of a graph: one instance per machine and state.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnEnter(StateMachine& /*machine*/, const StateInfo& /*state*/) {}
    virtual void OnUpdate(StateMachine& /*machine*/, const StateInfo& /*state*/) {}
    virtual void OnExit(StateMachine& /*machine*/, const StateInfo& /*state*/) {}
};

class StateMachine final : public Component {
public:
    // Throws std::invalid_argument for a null graph or one without states.
    explicit StateMachine(std::shared_ptr<const StateGraph> graph);

    const StateGraph& Graph() const { return *_graph; }

    void SetFloat(NameId name, float value);
    void SetInt(NameId name, int value);
    void SetBool(NameId name, bool value);
    void SetTrigger(NameId name);
    void ResetTrigger(NameId name);
    float GetFloat(NameId name) const;
    int GetInt(NameId name) const;
    bool GetBool(NameId name) const;
    bool IsTriggerSet(NameId name) const;

    // Enters `state` at once, at its start.
    void Play(NameId state);

    NameId CurrentState() const;
    bool IsInState(NameId state) const { return CurrentState() == state; }
    float NormalizedTime() const;
    StateInfo CurrentInfo() const;

    // Playback speed of the whole machine; 1 by default.
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // The first behaviour of type T on the current state, or on `state`; nullptr when none.
    template <typename T>
    T* FindBehaviour(NameId state) const;

    // Advances by `dt` seconds of game time; Update calls it with DeltaTime.
    void Advance(float dt);

    void Start() override;
    void Update() override;

private:
    struct Slot {
        std::vector<std::unique_ptr<StateBehaviour>> behaviours;
    };
    enum class Call : std::uint8_t { Enter, Update, Exit };

    int Param(NameId name, ParamKind kind, const char* what) const;
    bool CanFire(const StateGraph::Transition& t) const;
    void Enter(int state);
    void Notify(int state, Call call);

    std::shared_ptr<const StateGraph> _graph;
    std::vector<float> _values;   // parameter values, by the graph's parameter index
    std::vector<Slot> _slots;     // behaviours, by the graph's state index
    int _state = 0;
    float _time = 0.0f;           // seconds into the current state (scaled by the speeds)
    float _speed = 1.0f;
    bool _entered = false;        // the first state's OnEnter has run
    int _changing = 0;            // >0 while a change of state runs its callbacks
    int _pendingPlay = -1;        // a Play asked for during a change, done after it
};

template <typename T>
T* StateMachine::FindBehaviour(NameId state) const {
    const int index = _graph->FindState(state);
    if (index < 0) {
        return nullptr;
    }
    for (const auto& b : _slots[static_cast<std::size_t>(index)].behaviours) {
        if (auto* t = dynamic_cast<T*>(b.get())) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace engine
