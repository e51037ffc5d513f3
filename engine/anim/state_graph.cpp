/*
 * Builds the description of a state machine and checks it along the way. Names become NameIds
 * through one process-wide table; parameters and states are kept in vectors, and transitions refer
 * to them by index. Parameters and states must therefore be added before a transition that uses
 * them. A bad definition throws std::invalid_argument before the graph's own vectors change.
 */
#include "engine/anim/state_graph.h"

#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

// Names live as long as the process; a deque keeps references stable as it grows.
struct NameTable {
    // Maps a name to its index in `names`; the two must grow together, as the id is that index.
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;
};

NameTable& Names() {
    // Constructed on first use, so names can be interned from the initialisers of other static
    // objects too. The table has no lock of its own.
    static NameTable table;
    return table;
}

const char* KindName(ParamKind kind) {
    switch (kind) {
        case ParamKind::Float: return "float";
        case ParamKind::Int: return "int";
        case ParamKind::Bool: return "bool";
        case ParamKind::Trigger: return "trigger";
    }
    return "?";
}

// Whether a parameter of this kind may be tested that way. An int takes every comparison but Set
// and NotSet, a bool takes only those two, and a trigger can be tested for being set but not for
// being unset.
bool Fits(ParamKind kind, Compare compare) {
    const bool flag = compare == Compare::Set || compare == Compare::NotSet;
    switch (kind) {
        case ParamKind::Float:
            return compare == Compare::Greater || compare == Compare::Less;  // floats are never exactly equal
        case ParamKind::Int:
            return !flag;
        case ParamKind::Bool:
            return flag;
        case ParamKind::Trigger:
            return compare == Compare::Set;
    }
    return false;
}

}  // namespace

// Equal text gives equal ids, numbered by first use: "Idle", "Run", "Idle" gives 0, 1, 0. The
// numbers depend on that order, so they hold only within one run of the process.
NameId NameId::Of(std::string_view name) {
    NameTable& t = Names();
    const std::string key(name);
    if (const auto it = t.ids.find(key); it != t.ids.end()) {
        return NameId(it->second);
    }
    // Taken before the push, so it is the index the new name is about to get.
    const int id = static_cast<int>(t.names.size());
    t.names.push_back(key);
    t.ids.emplace(key, id);
    return NameId(id);
}

const std::string& NameId::Name() const {
    static const std::string none;
    // A negative value stands for no name and gives the empty string.
    return _value < 0 ? none : Names().names.at(static_cast<std::size_t>(_value));
}

void StateGraph::AddParam(std::string name, ParamKind kind, float initial) {
    const NameId id = NameId::Of(name);
    // Kinds share one set of names: a float and a trigger cannot both be called "Speed".
    if (FindParam(id) >= 0) {
        throw std::invalid_argument(fmt::format("State graph: parameter '{}' is already defined", name));
    }
    _params.push_back({id, kind, initial});
}

void StateGraph::AddFloat(std::string name, float value) { AddParam(std::move(name), ParamKind::Float, value); }
// Initial values pass through float, so integers beyond 16777216 may be rounded.
void StateGraph::AddInt(std::string name, int value) { AddParam(std::move(name), ParamKind::Int, static_cast<float>(value)); }
void StateGraph::AddBool(std::string name, bool value) { AddParam(std::move(name), ParamKind::Bool, value ? 1.0f : 0.0f); }
void StateGraph::AddTrigger(std::string name) { AddParam(std::move(name), ParamKind::Trigger, 0.0f); }

void StateGraph::AddState(StateDef state) {
    const NameId id = NameId::Of(state.name);
    if (state.name.empty() || FindState(id) >= 0) {
        throw std::invalid_argument(fmt::format("State graph: state '{}' is empty or already defined", state.name));
    }
    // Written as a negated test so that NaN is rejected along with zero and negative lengths;
    // isfinite then rules out infinity.
    if (!(state.length > 0.0f) || !std::isfinite(state.length)) {
        throw std::invalid_argument(fmt::format("State graph: state '{}' needs a positive length", state.name));
    }
    _states.push_back({id, std::move(state), {}});
}

void StateGraph::AddTransition(TransitionDef t) {
    // An empty `from` means any state and also becomes -1, the value FindState returns for an
    // unknown name. The check below therefore looks at the text again to tell the two apart.
    const int from = t.from.empty() ? -1 : FindState(NameId::Of(t.from));
    const int to = FindState(NameId::Of(t.to));
    if ((!t.from.empty() && from < 0) || to < 0) {
        throw std::invalid_argument(fmt::format("State graph: transition '{}' -> '{}' names an unknown state",
                                                t.from.empty() ? "(any)" : t.from, t.to));
    }
    // With neither, nothing would say when the transition is due.
    if (t.conditions.empty() && !t.exitTime) {
        throw std::invalid_argument(fmt::format("State graph: transition '{}' -> '{}' needs a condition or an exit time",
                                                t.from.empty() ? "(any)" : t.from, t.to));
    }
    Transition out{.from = from, .to = to, .checks = {}, .exitTime = t.exitTime, .toSelf = t.toSelf};
    // Conditions are resolved into a local transition first, so a throw at the second condition
    // leaves no half-built transition in the graph.
    for (const Condition& c : t.conditions) {
        const int param = FindParam(NameId::Of(c.parameter));
        if (param < 0) {
            throw std::invalid_argument(fmt::format("State graph: transition to '{}' tests unknown parameter '{}'", t.to, c.parameter));
        }
        const ParamKind kind = _params[static_cast<std::size_t>(param)].kind;
        if (!Fits(kind, c.compare)) {
            throw std::invalid_argument(fmt::format("State graph: parameter '{}' is a {} and cannot be compared that way",
                                                    c.parameter, KindName(kind)));
        }
        out.checks.push_back({param, c.compare, c.threshold});
    }
    const int index = static_cast<int>(_transitions.size());
    _transitions.push_back(std::move(out));
    // Each index goes into exactly one list, in the order of adding. After Idle -> Run, any ->
    // Death and Idle -> Jumping, Idle holds 0 and 2 and _fromAny holds 1.
    if (from < 0) {
        _fromAny.push_back(index);
    } else {
        _states[static_cast<std::size_t>(from)].transitions.push_back(index);
    }
}

int StateGraph::FindParam(NameId id) const {
    for (std::size_t i = 0; i < _params.size(); ++i) {
        if (_params[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index stays valid as more states are added, because they are only appended; transitions rely
// on this.
int StateGraph::FindState(NameId id) const {
    for (std::size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace engine
