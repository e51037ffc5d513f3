/*
 * Turns state changes of nodes and components into callbacks and keeps the lists that the frame
 * steps walk. Refresh is the hub: it compares whether a component should be live with whether it
 * is, then runs OnEnable or OnDisable and updates the lists. Awake comes before that, held back
 * while a build is open, and Start comes later, from RunStarts. Destruction has two phases: a
 * request retires the objects and marks their handles gone at once, while FlushDestroys later runs
 * the callbacks and frees the memory. DestroyNow does both phases in one call.
 */
#include "engine/core/app_internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

#include <algorithm>

namespace engine {
namespace {

App::Impl& Impl() { return AppInternals::Current(); }

// Bit n of `hooks` stands for the list with enum value n: hooks 6 (binary 110) picks lists 1 and
// 2. A component that overrides no step method joins none.
void AddToStepLists(ComponentLists& lists, Component& c, std::uint8_t hooks) {
    for (const ComponentLists::List list : ComponentLists::kStepLists) {
        if (hooks & (1u << list)) {
            lists.Add(c, list);
        }
    }
}

// Remove ignores lists the component is not on, so callers need not know whether it still waits
// for Start or already steps.
void RemoveFromAllLists(ComponentLists& lists, Component& c) {
    for (int list = 0; list < 4; ++list) {
        lists.Remove(c, static_cast<ComponentLists::List>(list));
    }
}

}  // namespace

void LogCallbackFailure(const Component& c, std::string_view callback, const char* what) {
    log::Error("[Engine] Exception in {} of '{}': {}", callback, c.GetNode().Name(), what);
}

void App::Guarded(const Component& component, std::string_view callback, const std::function<void()>& f) {
    GuardedCall(component, callback, f);
}

// --- component lists ---------------------------------------------------------------------------

void ComponentLists::Add(Component& c, List list) {
    // A negative index means "not on this list". Ignoring a second add matters to Refresh and
    // RunStarts, whose callbacks may have listed the component already.
    if (c._listIndex[list] >= 0) {
        return;
    }
    c._listIndex[list] = static_cast<std::int32_t>(_lists[list].size());
    _lists[list].push_back(&c);
}

void ComponentLists::Reserve(std::size_t perList) {
    for (std::vector<Component*>& list : _lists) {
        list.reserve(perList);
    }
}

void ComponentLists::Remove(Component& c, List list) {
    const std::int32_t index = c._listIndex[list];
    if (index < 0) {
        return;
    }
    // Leaves a hole instead of erasing, so other components' stored indices stay right and a walk
    // in progress, such as RunStarts, is not shifted.
    _lists[list][static_cast<std::size_t>(index)] = nullptr;
    c._listIndex[list] = -1;
    _holes[list] = true;
}

// Closes the holes and keeps the order: [A, null, C] becomes [A, C], and C's index goes from 2 to
// 1. Writing in place works because `out` never passes the read position. Entries move, so this
// must not run while the list is being walked.
void ComponentLists::Compact(List list) {
    if (!_holes[list]) {
        return;
    }
    std::vector<Component*>& v = _lists[list];
    std::size_t out = 0;
    for (Component* c : v) {
        if (c) {
            c->_listIndex[list] = static_cast<std::int32_t>(out);
            v[out++] = c;
        }
    }
    v.resize(out);
    _holes[list] = false;
}

// --- lifecycle ---------------------------------------------------------------------------------

void Lifecycle::Refresh(Component& c) {
    const bool want = c._awoken && c._enabled && !c._destroying && c._node->ActiveInTree();
    if (want == c._live) {
        return;
    }
    App::Impl& impl = Impl();
    // Set before the callback, so a Refresh from inside OnEnable or OnDisable compares against the
    // new state instead of running the same callback again.
    c._live = want;
    if (want) {
        GuardedCall(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c._live) {
            return;  // OnEnable switched it off again
        }
        // Until Start has run, the component is on the start list only; RunStarts moves it on. One
        // disabled before its Start queues again when re-enabled.
        if (!c._started) {
            impl.lists.Add(c, ComponentLists::kStart);
        } else {
            AddToStepLists(impl.lists, c, c._hooks);
        }
    } else {
        RemoveFromAllLists(impl.lists, c);
        impl.routines.StopAll(c);
        GuardedCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

// Awake depends on the node being active, not on the component being enabled: a disabled component
// on an active node gets Awake but no OnEnable.
void Lifecycle::WakeAndRefresh(Component& c) {
    if (c._destroying || !c._node->ActiveInTree()) {
        Lifecycle::Refresh(c);
        return;
    }
    if (!c._awoken) {
        if (Impl().buildDepth > 0) {
            return;  // waits in pendingAwake for the build to end
        }
        // Set first, so that a tree refresh triggered by Awake itself does not run Awake twice.
        c._awoken = true;
        GuardedCall(c, "Awake", [&] { c.Awake(); });
    }
    // Reads the state afresh, so a component that disables itself in Awake gets no OnEnable.
    Lifecycle::Refresh(c);
}

// A node's own components go before its children's, so parents wake first. Components already in
// the right state pass through without callbacks.
void Lifecycle::RefreshTree(Node& node) {
    // Index loops: callbacks may add components and children while we walk.
    for (std::size_t i = 0; i < node._components.size(); ++i) {
        WakeAndRefresh(*node._components[i]);
    }
    for (std::size_t i = 0; i < node._children.size(); ++i) {
        RefreshTree(*node._children[i]);
    }
}

void Lifecycle::Attached(Component& c) {
    App::Impl& impl = Impl();
    if (impl.buildDepth > 0) {
        // Held as a Ref, so a component destroyed before the build ends reads as null in EndBuild
        // and is skipped.
        impl.pendingAwake.emplace_back(&c);
        return;
    }
    WakeAndRefresh(c);
}

void Lifecycle::BeginBuild() { ++Impl().buildDepth; }

// Only the outermost build wakes anything: depth 2 to 1 returns, 1 to 0 goes on, in the order of
// attachment.
void Lifecycle::EndBuild() {
    App::Impl& impl = Impl();
    if (--impl.buildDepth > 0) {
        return;
    }
    std::vector<Ref<Component>> pending;
    // Swapped out first, because an Awake may open a build of its own, which would change the
    // shared list during this loop.
    pending.swap(impl.pendingAwake);
    for (const Ref<Component>& ref : pending) {
        if (Component* c = ref.Get()) {
            WakeAndRefresh(*c);
        }
    }
}

// Components attached within the scope wake together when the outermost scope closes, so an Awake
// can find siblings that were added after it.
BuildScope::BuildScope() { Lifecycle::BeginBuild(); }
BuildScope::~BuildScope() { Lifecycle::EndBuild(); }

void Lifecycle::RunStarts(App::Impl& impl) {
    impl.lists.ForEach(ComponentLists::kStart, [&](Component& c) {
        // Leaving the list and setting `_started` come before Start. If Start switches the
        // component off and on, Refresh then puts it on the step lists rather than queueing a
        // second Start.
        impl.lists.Remove(c, ComponentLists::kStart);
        c._started = true;
        GuardedCall(c, "Start", [&] { c.Start(); });
        if (c._live) {
            AddToStepLists(impl.lists, c, c._hooks);
        }
    });
}

// Takes a component off every list; its OnDisable/OnDestroy wait for the flush.
void Lifecycle::Retire(Component& c, App::Impl& impl) {
    if (c._destroying) {
        return;
    }
    c._destroying = true;
    if (c._live) {
        c._live = false;
        // Remembers that the component was live, since `_live` is already false when the destroy
        // pass decides who gets OnDisable.
        c._owesDisable = true;
        RemoveFromAllLists(impl.lists, c);
        impl.routines.StopAll(c);
    }
}

// Flags the whole subtree, so a later request for a node or component inside it returns early and
// is not queued twice.
void Lifecycle::RetireTree(Node& node, App::Impl& impl) {
    node._destroying = true;
    for (auto& c : node._components) {
        Retire(*c, impl);
    }
    for (auto& child : node._children) {
        RetireTree(*child, impl);
    }
}

void Lifecycle::RunDisables(Node& node) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        Component& c = node.ComponentAt(i);
        if (c._owesDisable) {
            c._owesDisable = false;
            GuardedCall(c, "OnDisable", [&] { c.OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        RunDisables(node.Child(i));
    }
}

// Runs in the reverse of wake order: children before parents, and a node's last component first.
// Components that never had Awake get no OnDestroy.
void Lifecycle::RunDestroys(Node& node) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        RunDestroys(node.Child(i));
    }
    for (std::size_t i = node.ComponentCount(); i-- > 0;) {
        Component& c = node.ComponentAt(i);
        if (c._awoken) {
            c._awoken = false;  // OnDestroy once
            GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
    }
}

void Lifecycle::MarkTreeGone(Node& node) {
    node.ForEachInTree([](Node& n) {
        n.MarkGone();
        for (auto& c : n._components) {
            c->MarkGone();
        }
    });
}

namespace {
// Destroying a child and then its parent queues both. The parent's removal frees the child, so the
// child's own entry must be dropped first.
bool HasDestroyingAncestor(const Node& node) {
    for (const Node* p = node.Parent(); p; p = p->Parent()) {
        if (p->IsDestroying()) {
            return true;
        }
    }
    return false;
}
}  // namespace

void Lifecycle::RequestDestroy(Node& node) {
    if (node._destroying) {
        return;
    }
    App::Impl& impl = Impl();
    RetireTree(node, impl);
    MarkTreeGone(node);
    // A raw pointer: the node stays allocated, though its handles read as gone, until a flush
    // detaches it or DestroyNow purges the entry.
    impl.pendingDestroy.push_back(&node);
}

void Lifecycle::RequestDestroy(Component& c) {
    if (c._destroying) {
        return;
    }
    App::Impl& impl = Impl();
    Retire(c, impl);
    c.MarkGone();
    impl.pendingComponentDestroy.push_back(&c);
}

void Lifecycle::FlushDestroys(App::Impl& impl) {
    // Destroy callbacks may request more destroys: go round until nothing is left (bounded, in case
    // two objects keep recreating each other).
    // A round's lists are kept in impl (a flush inside a flush has its own), so that a frame that
    // destroys something allocates nothing.
    const bool nested = impl.flushingDestroys;
    impl.flushingDestroys = true;
    std::vector<Component*> ownComponents;
    std::vector<Node*> ownNodes;
    // The outer flush is still iterating the shared vectors, so a nested one must not clear them.
    std::vector<Component*>& components = nested ? ownComponents : impl.destroyingComponents;
    std::vector<Node*>& nodes = nested ? ownNodes : impl.destroyingNodes;
    for (int round = 0; round < 16 && (!impl.pendingDestroy.empty() || !impl.pendingComponentDestroy.empty()); ++round) {
        components.clear();
        // Requests made by the callbacks below land in the emptied pending list and are handled
        // next round. Whatever remains after 16 rounds stays queued for a later flush.
        components.swap(impl.pendingComponentDestroy);
        for (Component* c : components) {
            if (c->_node->_destroying) {
                continue;  // goes with its node
            }
            if (c->_owesDisable) {
                c->_owesDisable = false;
                GuardedCall(*c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->_awoken) {
                c->_awoken = false;
                GuardedCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
            auto& list = c->_node->_components;
            // Erasing the owning pointer frees the component, so `c` must not be used after this.
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }

        nodes.clear();
        nodes.swap(impl.pendingDestroy);
        // Nodes below another pending node go with it.
        std::erase_if(nodes, [](const Node* n) { return HasDestroyingAncestor(*n); });
        // OnDisable runs for all of this round's nodes before the first OnDestroy, so it can still
        // reach neighbours that have not been torn down.
        for (Node* n : nodes) {
            RunDisables(*n);
        }
        for (Node* n : nodes) {
            RunDestroys(*n);
        }
        for (Node* n : nodes) {
            n->Detach();  // the returned owner frees the tree here
        }
    }
    components.clear();
    nodes.clear();
    // A nested flush leaves the flag true for the outer one; only the outermost clears it.
    impl.flushingDestroys = nested;
}

void Lifecycle::DestroyNow(std::unique_ptr<Node> node) {
    if (!node) {
        return;
    }
    App::Impl& impl = Impl();
    // A tree that was already requested has been retired and marked; only its callbacks are still
    // due.
    if (!node->_destroying) {
        RetireTree(*node, impl);
        MarkTreeGone(*node);
    }
    RunDisables(*node);
    RunDestroys(*node);
    // Requests queued for nodes inside this tree must not outlive it.
    Node* root = node.get();
    auto inside = [root](const Node* n) {
        for (const Node* p = n; p; p = p->Parent()) {
            if (p == root) {
                return true;
            }
        }
        return false;
    };
    // Comes after the callbacks, which may queue more, and before `node` is freed on return, since
    // `inside` follows parent links through the tree.
    std::erase_if(impl.pendingDestroy, inside);
    std::erase_if(impl.pendingComponentDestroy, [&](const Component* c) { return inside(&c->GetNode()); });
    std::erase_if(impl.pendingAwake, [](const Ref<Component>& r) { return !r; });
}

void Destroy(Node& node) { Lifecycle::RequestDestroy(node); }
void Destroy(Component& component) { Lifecycle::RequestDestroy(component); }

}  // namespace engine
