#pragma once
// Camera shake: a component on the camera's node that adds a wandering offset to its local
// position, the sum of every running shake. A shake has a magnitude (world units at full
// strength), a roughness (how fast it wanders: low rolls, high rattles), and fades in and out.
// Runs in game time, so a paused game holds still. Code that moves the camera each frame keeps
// doing so: the shake notices a position it did not write and shakes about that one.
//
//   camera.AddComponent<engine::CameraShake>().ShakeOnce(0.4f, 12.0f, 0.05f, 0.5f);   // a hit

#include "engine/core/component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class CameraShake final : public Component {
public:
    using ShakeId = std::uint32_t;

    CameraShake();

    // Rises to full strength over `fadeIn` seconds, then fades out over `fadeOut`, then ends.
    ShakeId ShakeOnce(float magnitude, float roughness, float fadeIn, float fadeOut);
    // Rises over `fadeIn` and holds until StopShake().
    ShakeId StartShake(float magnitude, float roughness, float fadeIn);
    // Fades a shake out over `fadeOut` seconds (0: at once). Unknown or ended ids are ignored.
    void StopShake(ShakeId id, float fadeOut);

    std::size_t ActiveShakes() const { return _shakes.size(); }
    // The offset added this frame.
    const glm::vec3& Offset() const { return _offset; }
    // How far each axis moves at full strength, as a share of the magnitude. Default: x and y fully,
    // z a quarter (a shake along the view reads as a zoom).
    void SetInfluence(const glm::vec3& influence) { _influence = influence; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Shake {
        ShakeId id;
        float magnitude;
        float roughness;
        float fadeIn;
        float fadeOut;
        float strength = 0.0f;  // 0..1 of the fade
        float tick;             // position along the noise
        bool rising = true;
        bool sustain;           // holds at full strength until stopped
    };

    ShakeId Add(float magnitude, float roughness, float fadeIn, float fadeOut, bool sustain);
    void Restore();

    std::vector<Shake> _shakes;
    glm::vec3 _influence{1.0f, 1.0f, 0.25f};
    glm::vec3 _offset{0.0f};
    glm::vec3 _rest{0.0f};     // where the camera stands without the shake
    glm::vec3 _written{0.0f};  // the local position we last set
    bool _applied = false;
    ShakeId _nextId = 0;
};

}  // namespace engine
