#pragma once
// Box and sphere colliders on nodes. A collider follows its node's world pose (position, rotation and
// scale) and is read afresh at every fixed step, so a node moved between steps is seen at the next.
//
// Two kinds: solid colliders stop rigid bodies; triggers (IsTrigger) stop nothing and report contacts
// instead. A trigger contact is reported when all of these hold:
//   - at least one of the two colliders is a trigger;
//   - at least one of them belongs to a RigidBody (dynamic or kinematic; the body on the collider's
//     node or on a node above it), so volumes placed in a level never report each other;
//   - they do not belong to the same RigidBody (a character's feet sensor never touches its body);
//   - their layers collide (PhysicsWorld::SetLayersCollide);
//   - their shapes really overlap: faces that merely touch are not a contact.
// The node's tag is the collider's tag. Main thread only.

#include "engine/core/component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class RigidBody;

// Sizes are in the node's local units; the node's world scale applies on top.
struct BoxColliderDef {
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    bool trigger = false;
    int layer = 0;
};

struct SphereColliderDef {
    float radius = 0.5f;
    glm::vec3 center{0.0f};
    bool trigger = false;
    int layer = 0;
};

class Collider final : public Component {
public:
    enum class Shape : std::uint8_t { Box, Sphere };
    static constexpr int kLayerCount = 32;

    Collider() : Collider(BoxColliderDef{}) {}
    explicit Collider(const BoxColliderDef& def);
    explicit Collider(const SphereColliderDef& def);
    ~Collider() override;

    Shape GetShape() const { return _shape; }
    void SetBox(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    void SetSphere(float radius, const glm::vec3& center = glm::vec3(0.0f));
    // Box: the full size; sphere: (radius, radius, radius).
    const glm::vec3& Size() const { return _size; }
    float Radius() const { return _size.x; }
    const glm::vec3& Center() const { return _center; }

    bool IsTrigger() const { return _trigger; }
    void SetTrigger(bool trigger) { _trigger = trigger; }

    int Layer() const { return _layer; }
    // Throws std::out_of_range outside [0, kLayerCount).
    void SetLayer(int layer);

    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    // The body this collider moves with: the nearest live RigidBody on its node or above it.
    RigidBody* AttachedBody() const;

    // Order of creation; trigger contacts are delivered in this order.
    std::uint64_t Serial() const { return _serial; }

private:
    Shape _shape = Shape::Box;
    glm::vec3 _size{1.0f};
    glm::vec3 _center{0.0f};
    bool _trigger = false;
    int _layer = 0;
    std::uint64_t _serial;
};

}  // namespace engine
