#pragma once
// Nodes: the tree a scene is made of. A node has a name, a tag, its own active flag, a transform
// and components. The parent owns its children and its components; everyone else holds Ref<T>.
//
// Axes: +X right, +Y up, +Z forward (the renderer maps them onto its camera). Angles are degrees.
// Main thread only.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scene;

class Node final : public Object {
public:
    // Nodes are made by Scene::CreateNode or Node::AddChild.
    Node(std::string name, Scene& scene, Node* parent);
    ~Node() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInTree() const { return _activeSelf && (!_parent || _parent->ActiveInTree()) && !_destroying; }
    void SetActive(bool active);

    // Tree.
    Node* Parent() const { return _parent; }
    Scene& GetScene() const { return *_scene; }
    std::size_t ChildCount() const { return _children.size(); }
    // Room for `count` children, so that a pool's objects parented here and back allocate nothing.
    void ReserveChildren(std::size_t count) { _children.reserve(count); }
    Node& Child(std::size_t index) const { return *_children.at(index); }
    Node& AddChild(std::string name);
    // Moves this node under `parent` (nullptr: to the root of its scene). Keeps the world pose when
    // asked, as reparenting in a UI or a pool usually wants.
    void SetParent(Node* parent, bool keepWorldPose = true);
    // A direct child by name, or a path of names separated by '/'. nullptr when none (or empty).
    Node* Find(std::string_view path) const;
    Node& Root();
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);

    // Transform: local pose relative to the parent.
    const glm::vec3& LocalPosition() const { return _position; }
    void SetLocalPosition(const glm::vec3& p) { _position = p; }
    const glm::quat& LocalRotation() const { return _rotation; }
    void SetLocalRotation(const glm::quat& r) { _rotation = r; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& LocalScale() const { return _scale; }
    void SetLocalScale(const glm::vec3& s) { _scale = s; }
    glm::mat4 LocalMatrix() const;

    // World pose, derived from the parents.
    glm::mat4 WorldMatrix() const;
    glm::vec3 WorldPosition() const;
    void SetWorldPosition(const glm::vec3& p);
    glm::quat WorldRotation() const;
    void SetWorldRotation(const glm::quat& r);
    glm::vec3 WorldScale() const;
    glm::vec3 Forward() const { return WorldRotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return WorldRotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return WorldRotation() * glm::vec3(0, 1, 0); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return WorldRotation() * local; }

    void Translate(const glm::vec3& worldDelta) { SetWorldPosition(WorldPosition() + worldDelta); }
    // Turns the node about `axis` (world space) by `degrees`.
    void Rotate(const glm::vec3& axis, float degrees);
    // Turns the node about a world axis through a world point: moves it and rotates it.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

    // Components.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    std::size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(std::size_t index) const { return *_components.at(index); }

    bool IsDestroying() const { return _destroying; }

    template <typename F>
    void ForEachInTree(F&& f) {
        f(*this);
        for (std::size_t i = 0; i < _children.size(); ++i) {
            _children[i]->ForEachInTree(f);
        }
    }

private:
    friend class Scene;
    friend class App;
    friend class Lifecycle;

    friend void KeepAcrossLoads(Node& node);

    Component& Attach(std::unique_ptr<Component> component, std::uint8_t hooks);
    void SetSceneInTree(Scene& scene);
    std::unique_ptr<Node> Detach();

    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _destroying = false;  // set when Destroy is requested; the node then reads inactive
    Scene* _scene;
    Node* _parent;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _scale{1.0f};
};

// Requests destruction at the end of the frame; handles read as gone at once.
void Destroy(Node& node);
void Destroy(Component& component);
// Moves the node's root into the scene that survives scene loads.
void KeepAcrossLoads(Node& node);

namespace detail {
template <typename T>
constexpr std::uint8_t HooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) hooks |= 1;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) hooks |= 2;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) hooks |= 4;
    return hooks;
}
}  // namespace detail

template <typename T, typename... Args>
T& Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component), detail::HooksOf<T>());
    return ref;
}

template <typename T>
T* Node::GetComponent() const {
    for (const auto& c : _components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) {
            return t;
        }
    }
    return nullptr;
}

template <typename T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInTree()) {
        return nullptr;
    }
    if (T* t = GetComponent<T>()) {
        return t;
    }
    for (const auto& child : _children) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <typename T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInTree()) {
        return;
    }
    for (const auto& c : _components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) {
            out.push_back(t);
        }
    }
    for (const auto& child : _children) {
        child->GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <typename T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (T* t = n->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return _node->GetComponent<T>();
}

}  // namespace engine
