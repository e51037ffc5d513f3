/*
 * Implements colliders and the per-App storage behind them: constructing one takes a serial,
 * checks the layer and joins the current App's registry, and destroying one leaves it. Shape,
 * center and layer are plain values that the physics step reads later, so the setters touch no
 * Bullet object. AttachedBody climbs the node tree to find the owning body.
 */
#include "engine/physics/collider.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/physics/physics_registry.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace physics {

namespace {
struct Serials {
    std::uint64_t next = 0;
};
}  // namespace

Registry<Collider>& Colliders() { return App::Current().Local<Registry<Collider>>(); }
Registry<RigidBody>& Bodies() { return App::Current().Local<Registry<RigidBody>>(); }

// The first serial is 1, which leaves 0 free to mean none.
std::uint64_t NextSerial() { return ++App::Current().Local<Serials>().next; }

}  // namespace physics

Collider::Collider(const BoxColliderDef& def)
    : _shape(Shape::Box), _size(def.size), _center(def.center), _trigger(def.trigger), _serial(physics::NextSerial()) {
    // The layer is checked before joining the registry: if this throws, the destructor does not
    // run, and a registered pointer would dangle.
    SetLayer(def.layer);
    physics::Colliders().Add(this);
}

Collider::Collider(const SphereColliderDef& def)
    : _shape(Shape::Sphere),
      _size(def.radius),
      _center(def.center),
      _trigger(def.trigger),
      _serial(physics::NextSerial()) {
    SetLayer(def.layer);
    physics::Colliders().Add(this);
}

Collider::~Collider() { physics::Leave(this); }

void Collider::SetBox(const glm::vec3& size, const glm::vec3& center) {
    _shape = Shape::Box;
    _size = glm::abs(size);
    _center = center;
}

void Collider::SetSphere(float radius, const glm::vec3& center) {
    _shape = Shape::Sphere;
    _size = glm::vec3(std::abs(radius));
    _center = center;
}

void Collider::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        throw std::out_of_range("Collider layer must be in [0, 32)");
    }
    _layer = layer;
}

const std::string& Collider::Tag() const { return GetNode().Tag(); }

bool Collider::CompareTag(std::string_view tag) const { return GetNode().CompareTag(tag); }

RigidBody* Collider::AttachedBody() const {
    for (const Node* n = &GetNode(); n; n = n->Parent()) {
        for (std::size_t i = 0; i < n->ComponentCount(); ++i) {
            // A body that is switched off is passed over, and the search goes on towards the root.
            if (auto* body = dynamic_cast<RigidBody*>(&n->ComponentAt(i)); body && body->IsActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

}  // namespace engine
