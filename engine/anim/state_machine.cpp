/*
 * Runs one node's copy of a shared state graph. Parameter values and behaviours are kept here in
 * vectors that line up with the graph's own indices, while the graph stays read-only. Time comes
 * in through Advance, which tests transitions with CanFire and changes state through Enter; both
 * reach the behaviours through Notify. While callbacks run, _changing is above zero, and Play then
 * leaves its request in _pendingPlay for Enter or Advance to pick up, which keeps it from swapping
 * the state under a running callback.
 */
#include "engine/anim/state_machine.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

#include <stdexcept>

namespace engine {
namespace {

// A behaviour that keeps asking for another state from its enter or exit would never let the change
// end: after this many in a row the rest are dropped.
constexpr int kMaxChainedPlays = 8;

// Values of every kind arrive as floats, so ints are cast back for an equality test: an int
// parameter holding 2 equals a threshold of 2.7. Greater and Less compare the floats as they are.
bool Holds(float value, Compare compare, float threshold, ParamKind kind) {
    switch (compare) {
        case Compare::Greater:
            return value > threshold;
        case Compare::Less:
            return value < threshold;
        case Compare::Equals:
            return kind == ParamKind::Int ? static_cast<int>(value) == static_cast<int>(threshold) : value == threshold;
        case Compare::NotEquals:
            return kind == ParamKind::Int ? static_cast<int>(value) != static_cast<int>(threshold) : value != threshold;
        case Compare::Set:
            return value != 0.0f;
        case Compare::NotSet:
            return value == 0.0f;
    }
    return false;
}

}  // namespace

// _values and _slots are filled in the graph's order, so one index serves both the graph and this
// machine; the graph must not gain states or parameters afterwards. A factory that returns null
// adds no behaviour.
StateMachine::StateMachine(std::shared_ptr<const StateGraph> graph) : _graph(std::move(graph)) {
    if (!_graph || _graph->States().empty()) {
        throw std::invalid_argument("StateMachine needs a graph with at least one state");
    }
    for (const StateGraph::Param& p : _graph->Params()) {
        _values.push_back(p.initial);
    }
    _slots.resize(_graph->States().size());
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        for (const auto& make : _graph->States()[i].def.behaviours) {
            if (auto behaviour = make()) {
                _slots[i].behaviours.push_back(std::move(behaviour));
            }
        }
    }
}

// -1 covers both an unknown name and a wrong kind, so SetFloat on an int parameter writes nothing
// and GetFloat on it gives 0. `what` names the caller in the warning.
int StateMachine::Param(NameId name, ParamKind kind, const char* what) const {
    const int index = _graph->FindParam(name);
    if (index < 0 || _graph->Params()[static_cast<std::size_t>(index)].kind != kind) {
        log::Warning("[Anim] {}: no {} parameter '{}' on '{}'", what,
                     kind == ParamKind::Float ? "float" : kind == ParamKind::Int ? "int" : kind == ParamKind::Bool ? "bool" : "trigger",
                     name.Name(), GetNode().Name());
        return -1;
    }
    return index;
}

void StateMachine::SetFloat(NameId name, float value) {
    if (const int i = Param(name, ParamKind::Float, "SetFloat"); i >= 0) _values[static_cast<std::size_t>(i)] = value;
}
void StateMachine::SetInt(NameId name, int value) {
    // Stored as a float, which holds whole numbers exactly up to 16777216 in size.
    if (const int i = Param(name, ParamKind::Int, "SetInt"); i >= 0) _values[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
void StateMachine::SetBool(NameId name, bool value) {
    if (const int i = Param(name, ParamKind::Bool, "SetBool"); i >= 0) _values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
void StateMachine::SetTrigger(NameId name) {
    if (const int i = Param(name, ParamKind::Trigger, "SetTrigger"); i >= 0) _values[static_cast<std::size_t>(i)] = 1.0f;
}
void StateMachine::ResetTrigger(NameId name) {
    if (const int i = Param(name, ParamKind::Trigger, "ResetTrigger"); i >= 0) _values[static_cast<std::size_t>(i)] = 0.0f;
}
float StateMachine::GetFloat(NameId name) const {
    const int i = Param(name, ParamKind::Float, "GetFloat");
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}
int StateMachine::GetInt(NameId name) const {
    const int i = Param(name, ParamKind::Int, "GetInt");
    return i >= 0 ? static_cast<int>(_values[static_cast<std::size_t>(i)]) : 0;
}
bool StateMachine::GetBool(NameId name) const {
    const int i = Param(name, ParamKind::Bool, "GetBool");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}
bool StateMachine::IsTriggerSet(NameId name) const {
    const int i = Param(name, ParamKind::Trigger, "IsTriggerSet");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

NameId StateMachine::CurrentState() const { return _graph->States()[static_cast<std::size_t>(_state)].id; }

float StateMachine::NormalizedTime() const {
    return _time / _graph->States()[static_cast<std::size_t>(_state)].def.length;
}

StateInfo StateMachine::CurrentInfo() const {
    const StateDef& def = _graph->States()[static_cast<std::size_t>(_state)].def;
    return {CurrentState(), NormalizedTime(), def.length, def.loop};
}

void StateMachine::Play(NameId state) {
    const int index = _graph->FindState(state);
    if (index < 0) {
        log::Warning("[Anim] Play: no state '{}' on '{}'", state.Name(), GetNode().Name());
        return;
    }
    // Inside a callback the change has to wait, and a later Play overwrites an earlier one: of two
    // calls in one OnEnter, the second wins.
    if (_changing > 0) {
        _pendingPlay = index;
        return;
    }
    Enter(index);
}

void StateMachine::Start() {
    // Play may have entered a state before Start; entering the default state 0 now would undo it.
    if (!_entered) {
        Enter(_state);
    }
}

void StateMachine::Update() { Advance(Time::DeltaTime()); }

void StateMachine::Advance(float dt) {
    if (!_entered) {
        Enter(_state);
    }
    const StateGraph::State& state = _graph->States()[static_cast<std::size_t>(_state)];
    _time += dt * _speed * state.def.speed;
    // A from-any transition to the current state needs toSelf, or one whose conditions stay true
    // would restart the state on each Advance. A state's own transitions skip this test.
    const auto tryFire = [&](int index) {
        const StateGraph::Transition& t = _graph->Transitions()[static_cast<std::size_t>(index)];
        if ((t.from < 0 && t.to == _state && !t.toSelf) || !CanFire(t)) {
            return false;
        }
        // Triggers are cleared before Enter, so one that is set again by OnExit or OnEnter
        // survives for a later Advance.
        for (const StateGraph::Check& c : t.checks) {
            if (_graph->Params()[static_cast<std::size_t>(c.param)].kind == ParamKind::Trigger) {
                _values[static_cast<std::size_t>(c.param)] = 0.0f;
            }
        }
        Enter(t.to);
        return true;
    };
    bool fired = false;
    for (const int index : state.transitions) {
        if ((fired = tryFire(index))) {
            break;
        }
    }
    if (!fired) {
        for (const int index : _graph->AnyStateTransitions()) {
            if (tryFire(index)) {
                break;
            }
        }
    }
    Notify(_state, Call::Update);
    // A Play from OnUpdate was held back because Notify raises _changing; it is done here, once
    // the state's other behaviours have had their update too.
    for (int i = 0; i < kMaxChainedPlays && _pendingPlay >= 0; ++i) {
        Enter(std::exchange(_pendingPlay, -1));
    }
    _pendingPlay = -1;
}

bool StateMachine::CanFire(const StateGraph::Transition& t) const {
    // With a length of 0.4 and an exit time of 1, _time must reach 0.4; at a state speed of 2 and
    // a machine speed of 1 that takes 0.2 seconds of dt.
    if (t.exitTime && NormalizedTime() < *t.exitTime) {
        return false;
    }
    for (const StateGraph::Check& c : t.checks) {
        const StateGraph::Param& p = _graph->Params()[static_cast<std::size_t>(c.param)];
        if (!Holds(_values[static_cast<std::size_t>(c.param)], c.compare, c.threshold, p.kind)) {
            return false;
        }
    }
    return true;
}

void StateMachine::Enter(int state) {
    // After each entry the loop takes up a Play recorded by the callbacks. If 0 is current, 3 is
    // asked for and OnEnter of 3 plays 5, the order is exit 0, enter 3, exit 3, enter 5. The first
    // state asked for counts towards the limit of 8.
    for (int chained = 0; state >= 0 && chained < kMaxChainedPlays; ++chained) {
        ++_changing;
        // OnExit comes before _time is reset, so it is told how far the old state got.
        if (_entered) {
            Notify(_state, Call::Exit);
        }
        _entered = true;
        _state = state;
        _time = 0.0f;
        Notify(_state, Call::Enter);
        --_changing;
        state = std::exchange(_pendingPlay, -1);
    }
    _pendingPlay = -1;
}

void StateMachine::Notify(int state, Call call) {
    // One reference captured, so the guarded call needs no heap.
    struct Context {
        StateMachine& machine;
        StateBehaviour* behaviour;
        StateInfo info;
        Call call;
    };
    const StateDef& def = _graph->States()[static_cast<std::size_t>(state)].def;
    Context ctx{*this, nullptr, {_graph->States()[static_cast<std::size_t>(state)].id, _time / def.length, def.length, def.loop}, call};
    // Indexed by Call, so the names must stay in that enum's order.
    static constexpr const char* kNames[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit"};
    ++_changing;
    for (const auto& behaviour : _slots[static_cast<std::size_t>(state)].behaviours) {
        ctx.behaviour = behaviour.get();
        App::Guarded(*this, kNames[static_cast<int>(call)], [&ctx] {
            switch (ctx.call) {
                case Call::Enter: ctx.behaviour->OnEnter(ctx.machine, ctx.info); break;
                case Call::Update: ctx.behaviour->OnUpdate(ctx.machine, ctx.info); break;
                case Call::Exit: ctx.behaviour->OnExit(ctx.machine, ctx.info); break;
            }
        });
    }
    --_changing;
}

}  // namespace engine
