/*
 * Keeps the scene tree and its transforms. Each node is owned by its parent's child list or its
 * scene's root list, and moves take the owning pointer out with Detach and push it into another
 * list. Only local poses are stored; world values are worked out by walking up the parents on each
 * call. SetActive and SetParent compare ActiveInTree before and after a change, and call
 * Lifecycle::RefreshTree only when it differs.
 */
#include "engine/core/node.h"

#include "engine/core/app_internal.h"
#include "engine/core/scene.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <stdexcept>

namespace engine {

Node::Node(std::string name, Scene& scene, Node* parent) : _name(std::move(name)), _scene(&scene), _parent(parent) {}

Node::~Node() = default;

void Node::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    // Read before the flag flips. Under an inactive parent both readings are false, so the flag
    // changes but no refresh runs.
    const bool was = ActiveInTree();
    _activeSelf = active;
    if (was != ActiveInTree()) {
        Lifecycle::RefreshTree(*this);
    }
}

Node& Node::AddChild(std::string name) {
    _children.push_back(std::make_unique<Node>(std::move(name), *_scene, this));
    return *_children.back();
}

// The caller receives sole ownership and must store it in another list, or the whole subtree is
// destroyed. _scene still names the old scene afterwards.
std::unique_ptr<Node> Node::Detach() {
    std::vector<std::unique_ptr<Node>>& siblings = _parent ? _parent->_children : _scene->_roots;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    if (it == siblings.end()) {
        throw std::logic_error("Node::Detach: node '" + _name + "' is not in its parent's children");
    }
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    return self;
}

void Node::SetParent(Node* parent, bool keepWorldPose) {
    if (parent == _parent) {
        return;
    }
    // Walks up from the new parent; meeting this node would mean a cycle. It runs before Detach,
    // so a throw leaves the tree as it was.
    for (const Node* p = parent; p; p = p->_parent) {
        if (p == this) {
            throw std::invalid_argument("Node::SetParent: '" + _name + "' cannot become a child of its own subtree");
        }
    }
    // Activity and world pose depend on the old ancestors, so they are read before Detach clears
    // _parent.
    const bool wasActive = ActiveInTree();
    const glm::vec3 worldPos = WorldPosition();
    const glm::quat worldRot = WorldRotation();
    const glm::vec3 worldScale = WorldScale();

    std::unique_ptr<Node> self = Detach();
    if (parent) {
        _parent = parent;
        // The new parent may belong to another scene, so every node in the moved subtree has its
        // scene pointer rewritten.
        SetSceneInTree(*parent->_scene);
        parent->_children.push_back(std::move(self));
    } else {
        _scene->_roots.push_back(std::move(self));
    }
    if (keepWorldPose) {
        SetWorldPosition(worldPos);
        SetWorldRotation(worldRot);
        const glm::vec3 parentScale = _parent ? _parent->WorldScale() : glm::vec3(1.0f);
        // Divides axis by axis: a world scale of 6 under a parent scale of 2 becomes a local 3. A
        // zero parent axis gives 0 instead of a division by zero.
        _scale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                           parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f);
    }
    if (wasActive != ActiveInTree()) {
        Lifecycle::RefreshTree(*this);
    }
}

void Node::SetSceneInTree(Scene& scene) {
    ForEachInTree([&scene](Node& n) { n._scene = &scene; });
}

Node* Node::Find(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const Node* current = this;
    Node* found = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        Node* next = nullptr;
        // The first live child with the name wins, and there is no return to a later namesake if
        // the rest of the path fails. Children being destroyed are skipped, so a replacement with
        // the same name can be found.
        for (const auto& child : current->_children) {
            if (child->_name == name && !child->_destroying) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = found = next;
        // For "Arm/Hand" the first pass takes "Arm" and leaves "Hand"; the second finds no slash,
        // takes the rest and empties the path. A trailing slash also leaves an empty path, so
        // "Arm/" finds the same node as "Arm".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return found;
}

Node& Node::Root() {
    Node* n = this;
    while (n->_parent) {
        n = n->_parent;
    }
    return *n;
}

std::size_t Node::SiblingIndex() const {
    const auto& siblings = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    const std::size_t from = SiblingIndex();
    // The index is the final position, counted after the node is taken out: in A B C D, moving A
    // to 2 gives B C A D. Larger values are clamped to the last place.
    index = std::min(index, siblings.size() - 1);
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

// --- transform ---------------------------------------------------------------------------------

glm::vec3 Node::LocalEulerAngles() const {
    // Extraction uses the same y, x, z order as SetLocalEulerAngles, but one rotation has several
    // angle triples, so the values read may differ from those set.
    float y = 0;
    float x = 0;
    float z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(_rotation), y, x, z);
    return glm::degrees(glm::vec3(x, y, z));
}

void Node::SetLocalEulerAngles(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Applied z, then x, then y: a yaw keeps the horizon level whatever the pitch.
    _rotation = glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Scaling the rotation's columns equals translation * rotation * scale, so scale acts first, along
// the node's own axes.
glm::mat4 Node::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(_rotation);
    m[0] *= _scale.x;
    m[1] *= _scale.y;
    m[2] *= _scale.z;
    m[3] = glm::vec4(_position, 1.0f);
    return m;
}

glm::mat4 Node::WorldMatrix() const { return _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix(); }

glm::vec3 Node::WorldPosition() const { return _parent ? _parent->TransformPoint(_position) : _position; }

// Only the parent's matrix is inverted, so the node's own rotation and scale play no part.
void Node::SetWorldPosition(const glm::vec3& p) { _position = _parent ? _parent->InverseTransformPoint(p) : p; }

glm::quat Node::WorldRotation() const { return _parent ? _parent->WorldRotation() * _rotation : _rotation; }

void Node::SetWorldRotation(const glm::quat& r) {
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalising
    // stops rounding errors from building up over repeated turns.
    _rotation = glm::normalize(_parent ? glm::inverse(_parent->WorldRotation()) * r : r);
}

// Multiplies per axis and takes no account of rotations between the levels.
glm::vec3 Node::WorldScale() const { return _parent ? _parent->WorldScale() * _scale : _scale; }

glm::vec3 Node::TransformPoint(const glm::vec3& local) const { return glm::vec3(WorldMatrix() * glm::vec4(local, 1.0f)); }

glm::vec3 Node::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(WorldMatrix()) * glm::vec4(world, 1.0f));
}

void Node::Rotate(const glm::vec3& axis, float degrees) {
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // With q on the left the turn is about a world axis; on the right it would be about the node's
    // own axis.
    SetWorldRotation(q * WorldRotation());
}

void Node::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, then adds the point back. About the origin, 90 degrees
    // around +Y takes (1,0,0) to (0,0,-1).
    SetWorldPosition(point + q * (WorldPosition() - point));
    SetWorldRotation(q * WorldRotation());
}

// --- components --------------------------------------------------------------------------------

Component& Node::Attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
    if (_destroying) {
        throw std::logic_error("AddComponent on node '" + _name + "' after it was destroyed");
    }
    // The back pointer, hook bits and ownership are all in place before Lifecycle sees the
    // component. The bits come from HooksOf: overriding Update and LateUpdate gives 2 | 4 = 6.
    component->_node = this;
    component->_hooks = hooks;
    _components.push_back(std::move(component));
    Component& c = *_components.back();
    Lifecycle::Attached(c);
    return c;
}

void KeepAcrossLoads(Node& node) {
    Node& root = node.Root();
    App::Impl& impl = AppInternals::Current();
    // A root already in the kept scene stays put, so repeated calls do nothing more.
    if (&root.GetScene() == impl.kept.get()) {
        return;
    }
    // A root's local pose is its world pose, so the move needs no pose correction.
    std::unique_ptr<Node> owned = root.Detach();
    owned->SetSceneInTree(*impl.kept);
    impl.kept->_roots.push_back(std::move(owned));
}

}  // namespace engine
