#pragma once
// A camera draws the scene from its node's pose, looking along the node's forward axis (+Z), into
// the window or into a RenderTexture. Cameras with a texture draw first; then the rest by depth,
// lowest first. The window's UI is drawn after every camera.

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

enum class Projection : std::uint8_t { Perspective, Orthographic };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

// Where `ray` meets the plane through `point` with normal `normal`, ahead of its origin; nullopt
// when it runs parallel to the plane or points away from it.
std::optional<glm::vec3> IntersectPlane(const Ray& ray, const glm::vec3& point, const glm::vec3& normal);

enum class ClearMode : std::uint8_t { Sky, SolidColor, DepthOnly };

struct CameraSettings {
    Projection projection = Projection::Perspective;
    float fieldOfView = 50.0f;     // vertical, degrees
    float orthographicSize = 5.0f; // half the view's height in world units
    float nearPlane = 0.1f;
    float farPlane = 200.0f;
    ClearMode clear = ClearMode::Sky;
    Color skyTop = Rgb(0x8fd3ff);
    Color skyBottom = Rgb(0xfde2f3);
    Color clearColor = Rgb(0x202030);
    int depth = 0;
    std::uint32_t cullingMask = 0xffffffffu;
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as fractions, from bottom-left
};

class Camera final : public Component {
public:
    explicit Camera(CameraSettings settings = {}) : _settings(settings) {}
    ~Camera() override;

    CameraSettings& Settings() { return _settings; }
    const CameraSettings& Settings() const { return _settings; }
    const std::shared_ptr<RenderTexture>& Target() const { return _target; }
    void SetTarget(std::shared_ptr<RenderTexture> target) { _target = std::move(target); }

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Pixels of a point on a target of `size` pixels: origin top-left, y down; z is the view depth.
    glm::vec3 WorldToScreen(const glm::vec3& world, glm::vec2 size) const;
    // The inverse: the ray from the near plane through a screen point (pixels on a target of
    // `size`, origin top-left, y down, as WorldToScreen and input report them). For a perspective
    // camera the rays fan out from the camera; for an orthographic one they run parallel.
    Ray ScreenPointToRay(glm::vec2 pixels, glm::vec2 size) const;
    // The point of a plane under a screen point (a tap on the ground: point {0,0,0}, normal up).
    std::optional<glm::vec3> ScreenPointOnPlane(glm::vec2 pixels, glm::vec2 size, const glm::vec3& point,
                                                const glm::vec3& normal) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    CameraSettings _settings;
    std::shared_ptr<RenderTexture> _target;
};

}  // namespace engine
