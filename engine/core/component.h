#pragma once
// Components: the behaviour attached to nodes.
//
// Lifecycle, in this order, each at most once unless noted:
//   created (constructor) -> Awake -> OnEnable -> Start (before the first FixedUpdate/Update)
//   -> FixedUpdate / Update / LateUpdate (every step or frame while enabled and active in the tree)
//   -> OnDisable -> OnDestroy
// OnEnable/OnDisable repeat as the component or a node above it is switched on and off. Awake runs
// when the node is first active in the tree (components added while a scene or template is being
// built wake together once the build ends, so builders can wire references first). Start runs once,
// at the next fixed step or update after the first OnEnable. Destroy is deferred to the end of the
// frame: OnDisable and OnDestroy then run, parents' components before children's for OnDisable and
// children's before parents' for OnDestroy. Trigger callbacks come from the physics step; an
// application pause or resume reaches every live component.
//
// An exception that leaves a callback is logged with the node's name and ends that callback only.

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <string_view>

namespace engine {

class Node;
class Collider;
class App;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& GetNode() const { return *_node; }
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awake and its node active in the tree: what receives updates.
    bool IsActiveAndEnabled() const { return _live; }

    // Starts a routine on this component: it runs at once up to its first wait. Routines stop when the
    // component is disabled or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    template <typename T>
    T* GetComponent() const;

    // Lifecycle hooks; override what you need. Update, FixedUpdate and LateUpdate cost nothing for a
    // component that does not override them (it is never put on their lists).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // A small number a module stamps on its own components' base (the UI's parts), so that a pass
    // over a node's components picks its own with a compare instead of a dynamic_cast. 0: none.
    std::uint8_t Family() const { return _family; }

protected:
    void SetFamily(std::uint8_t family) { _family = family; }

private:
    friend class Node;
    friend class App;
    friend class ComponentLists;
    friend class Lifecycle;

    enum Hooks : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

    Node* _node = nullptr;      // set by Node::AddComponent, never changes
    std::uint8_t _hooks = 0;    // which per-step hooks the concrete type overrides
    std::uint8_t _family = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;         // last state announced (OnEnable seen, OnDisable not yet)
    bool _destroying = false;   // Destroy requested; set by the destroy machinery
    bool _owesDisable = false;  // was live when its destroy was requested: OnDisable runs at the flush
    // Positions in the frame loop's lists, -1 when not on them; kept by ComponentLists.
    std::int32_t _listIndex[4] = {-1, -1, -1, -1};
};

}  // namespace engine
