#pragma once
// What one frame draws, gathered from the live cameras and drawables before any GL call, so that
// the cost of our own code can be measured apart from the driver's. Meshes of one primitive and
// one shading in a camera's opaque pass form one instanced batch; transparent meshes and sprites
// follow back to front.

#include "engine/render/color.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class RenderTexture;
struct Sprite;

struct MeshInstance {
    glm::mat4 model;
    Color color;
};

struct MeshBatch {
    Primitive mesh = Primitive::Box;
    bool unlit = false;
    bool fog = true;
    bool transparent = false;
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
};

struct SpriteDraw {
    glm::mat4 model;
    Color color;
    const Sprite* sprite = nullptr;
};

struct CameraPass {
    const Camera* camera = nullptr;
    RenderTexture* target = nullptr;   // nullptr: the window
    glm::ivec2 targetSize{0};
    glm::ivec4 viewport{0};            // pixels from bottom-left
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    LightSettings light;
    std::uint32_t firstBatch = 0;
    std::uint32_t batchCount = 0;
    std::uint32_t firstSprite = 0;
    std::uint32_t spriteCount = 0;
};

struct RenderFrame {
    std::vector<CameraPass> passes;
    std::vector<MeshBatch> batches;
    std::vector<MeshInstance> instances;
    std::vector<SpriteDraw> sprites;
    void Clear();
};

// Fills `frame` from the registries for a window of `screen` pixels.
class FrameBuilder {
public:
    void Build(RenderFrame& frame, glm::ivec2 screen);

private:
    struct Drawable {
        glm::mat4 model;
        Color color;
        std::uint32_t layer;
        std::uint16_t key;   // primitive, unlit, fog: the batch it falls into
        bool transparent;
    };
    void AddPass(RenderFrame& frame, const Camera& camera, glm::ivec2 screen, const LightSettings& light);

    std::vector<Drawable> _drawables;                  // reused frame to frame
    std::vector<std::uint32_t> _counts;
    std::vector<std::pair<float, std::uint32_t>> _sorted;
};

}  // namespace engine
