/*
 * Keeps enabled renderers, light environments and cameras listed in a registry per type, and
 * converts between screen pixels and world space. Components join on enable and leave on disable
 * and again on destruction, so one destroyed while enabled leaves no dangling pointer.
 * ScreenPointToRay inverts the product of the projection and view matrices, which WorldToScreen
 * applies forwards.
 */
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/sprite_renderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

MeshRenderer::~MeshRenderer() { Registry<MeshRenderer>::Remove(this); }
void MeshRenderer::OnEnable() { Registry<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { Registry<MeshRenderer>::Remove(this); }

SpriteRenderer::~SpriteRenderer() { Registry<SpriteRenderer>::Remove(this); }
void SpriteRenderer::OnEnable() { Registry<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { Registry<SpriteRenderer>::Remove(this); }

LightEnvironment::~LightEnvironment() { Registry<LightEnvironment>::Remove(this); }
void LightEnvironment::OnEnable() { Registry<LightEnvironment>::Add(this); }
void LightEnvironment::OnDisable() { Registry<LightEnvironment>::Remove(this); }

// Works on a copy, so the stored direction stays local to the node and repeated calls don't add up
// rotations. The direction must not be zero, as normalize divides by its length.
LightSettings LightEnvironment::Resolved() const {
    LightSettings s = _settings;
    s.sunDirection = glm::normalize(GetNode().WorldRotation() * s.sunDirection);
    return s;
}

Camera::~Camera() { Registry<Camera>::Remove(this); }
void Camera::OnEnable() { Registry<Camera>::Add(this); }
void Camera::OnDisable() { Registry<Camera>::Remove(this); }

glm::mat4 Camera::ViewMatrix() const {
    const Node& node = GetNode();
    // The world is left-handed (+Z forward), as is GL's clip space: no axis flips needed.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), node.WorldPosition()) * glm::mat4_cast(node.WorldRotation());
    // Only position and rotation enter the pose, so scaling the node doesn't scale the view.
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    const CameraSettings& s = _settings;
    if (s.projection == Projection::Orthographic) {
        // Half the visible height: 5 at aspect 2 shows 10 units by 20.
        const float h = s.orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, s.nearPlane, s.farPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(s.fieldOfView), aspect, s.nearPlane, s.farPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixels, glm::vec2 size) const {
    // Pixels count down from the top-left: in 800x600, (0, 0) becomes (-1, 1) and (400, 300)
    // becomes (0, 0).
    const glm::vec2 ndc{pixels.x / size.x * 2.0f - 1.0f, 1.0f - pixels.y / size.y * 2.0f};
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
    const auto unproject = [&](float depth) {
        const glm::vec4 p = inverse * glm::vec4(ndc, depth, 1.0f);
        return glm::vec3(p) / p.w;
    };
    const glm::vec3 nearPoint = unproject(-1.0f);  // GL's clip depth runs -1..1 (the _NO matrices)
    const glm::vec3 farPoint = unproject(1.0f);
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

std::optional<glm::vec3> Camera::ScreenPointOnPlane(glm::vec2 pixels, glm::vec2 size, const glm::vec3& point,
                                                    const glm::vec3& normal) const {
    return IntersectPlane(ScreenPointToRay(pixels, size), point, normal);
}

std::optional<glm::vec3> IntersectPlane(const Ray& ray, const glm::vec3& point, const glm::vec3& normal) {
    const float facing = glm::dot(ray.direction, normal);
    // A parallel ray gives no hit, even when it lies in the plane.
    if (std::abs(facing) < 1e-6f) {
        return std::nullopt;
    }
    const float distance = glm::dot(point - ray.origin, normal) / facing;
    // The plane is behind the origin.
    if (distance < 0.0f) {
        return std::nullopt;
    }
    return ray.At(distance);
}

glm::vec3 Camera::WorldToScreen(const glm::vec3& world, glm::vec2 size) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(size.x / size.y) * view;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // z is the depth in front of the camera. In perspective, x and y mean nothing unless z is
    // positive: a negative w mirrors them.
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, view.z};
}

}  // namespace engine
