#pragma once
// The light of a scene: one sun (shining along its node's forward axis), a hemisphere ambient
// (sky color from above, ground color from below) and optional distance fog. The first live one
// is used; without one the renderer uses these defaults.

#include "engine/core/component.h"
#include "engine/render/color.h"

#include <glm/vec3.hpp>

namespace engine {

struct LightSettings {
    glm::vec3 sunDirection{-0.35f, -0.8f, 0.45f};  // the way the light travels
    Color sunColor = Rgb(0xfff1dc);
    float sunIntensity = 0.55f;
    Color skyAmbient = Rgb(0xdbe9ff);
    Color groundAmbient = Rgb(0xb8a6c4);
    float ambientIntensity = 0.62f;
    bool fog = false;
    Color fogColor = Rgb(0xcfe6ff);
    float fogStart = 20.0f;
    float fogEnd = 60.0f;
};

class LightEnvironment final : public Component {
public:
    explicit LightEnvironment(LightSettings settings = {}) : _settings(settings) {}
    ~LightEnvironment() override;

    LightSettings& Settings() { return _settings; }
    const LightSettings& Settings() const { return _settings; }
    // The settings with the sun turned by the node's rotation.
    LightSettings Resolved() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    LightSettings _settings;
};

}  // namespace engine
