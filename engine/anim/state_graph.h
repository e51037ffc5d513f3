#pragma once
// The graph a state machine runs: parameters, states and transitions. A graph is data, built once
// (in code, the way an editor asset would be) and shared read-only by every machine that runs it;
// each machine makes its own behaviours from the graph's factories.
//
//   auto graph = std::make_shared<engine::StateGraph>();
//   graph->AddFloat("Move");
//   graph->AddTrigger("OnHit");
//   graph->AddState({.name = "Idle", .length = 1.2f});
//   graph->AddState({.name = "Run", .length = 0.5f});
//   graph->AddState({.name = "Hit", .length = 0.4f, .loop = false});
//   graph->AddTransition({.from = "Idle", .to = "Run", .conditions = {{"Move", Compare::Greater, 0.5f}}});
//   graph->AddTransition({.from = "Hit", .to = "Idle", .exitTime = 1.0f});
//   graph->AddTransition({.to = "Hit", .conditions = {{"OnHit", Compare::Set}}});   // from any state
//
// Misuse while building (a duplicate name, a transition to an unknown state or on an unknown
// parameter, a condition that does not fit its parameter's kind, a transition that could never wait)
// throws std::invalid_argument naming the problem.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StateBehaviour;

// A name turned into a number once, so that hot code compares integers. The same name gives the same
// id everywhere in the process.
class NameId {
public:
    NameId() = default;
    static NameId Of(std::string_view name);
    int Value() const { return _value; }
    const std::string& Name() const;
    bool operator==(const NameId&) const = default;

private:
    explicit NameId(int value) : _value(value) {}
    int _value = -1;
};

enum class ParamKind : std::uint8_t { Float, Int, Bool, Trigger };

// Set: a bool that is true or a trigger that is set (the transition then consumes the trigger).
enum class Compare : std::uint8_t { Greater, Less, Equals, NotEquals, Set, NotSet };

struct Condition {
    std::string parameter;
    Compare compare = Compare::Set;
    float threshold = 0.0f;  // compared as an int for int parameters
};

struct StateDef {
    std::string name;
    float length = 1.0f;  // seconds of one loop at speed 1; the normalised time is elapsed / length
    bool loop = true;
    float speed = 1.0f;
    // Each machine that runs the graph makes its own behaviours from these, in this order.
    std::vector<std::function<std::unique_ptr<StateBehaviour>()>> behaviours;
};

struct TransitionDef {
    std::string from;  // empty: from any state (checked after the current state's own transitions)
    std::string to;
    std::vector<Condition> conditions;           // all must hold
    std::optional<float> exitTime;               // the normalised time that must be reached first
    bool toSelf = false;                         // a from-any transition may re-enter its target
};

class StateGraph {
public:
    void AddFloat(std::string name, float value = 0.0f);
    void AddInt(std::string name, int value = 0);
    void AddBool(std::string name, bool value = false);
    void AddTrigger(std::string name);
    // The first state added is the one a machine starts in.
    void AddState(StateDef state);
    // Transitions are tried in the order they were added.
    void AddTransition(TransitionDef transition);

    struct Param {
        NameId id;
        ParamKind kind;
        float initial;
    };
    struct Check {
        int param;  // index into Params()
        Compare compare;
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Check> checks;
        std::optional<float> exitTime;
        bool toSelf;
    };
    struct State {
        NameId id;
        StateDef def;
        std::vector<int> transitions;  // indices into Transitions(), own first
    };

    const std::vector<Param>& Params() const { return _params; }
    const std::vector<State>& States() const { return _states; }
    const std::vector<Transition>& Transitions() const { return _transitions; }
    const std::vector<int>& AnyStateTransitions() const { return _fromAny; }
    // -1 when none.
    int FindParam(NameId id) const;
    int FindState(NameId id) const;

private:
    void AddParam(std::string name, ParamKind kind, float initial);
    std::vector<Param> _params;
    std::vector<State> _states;
    std::vector<Transition> _transitions;
    std::vector<int> _fromAny;
};

}  // namespace engine
