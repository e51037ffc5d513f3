#pragma once
// What one frame draws, gathered from the live cameras and drawables before any GL call, so that
// the cost of our own code can be measured apart from the driver's.
//
// Per camera pass, in drawing order: first the opaque batches (meshes of one primitive and one
// shading form one instanced batch, whatever their colors), then the transparent meshes and the
// sprites together, back to front; neighbours in that order that can share a draw do.

#include "engine/render/color.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Camera;
class RenderTexture;
class SpriteRenderer;
class Texture;
struct Sprite;

struct MeshInstance {
    glm::mat4 model;
    Color color;
};

struct SpriteDraw {
    glm::mat4 model;   // the unit quad (1 x 1 in XY) to world
    Color color;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

enum class BatchKind : std::uint8_t { Meshes, Sprites };

// Meshes: `first`/`count` index RenderFrame::instances. Sprites: they index RenderFrame::sprites,
// all drawn from `texture` (nullptr: plain color).
struct DrawBatch {
    BatchKind kind = BatchKind::Meshes;
    Primitive mesh = Primitive::Box;
    bool unlit = false;
    bool fog = true;
    bool transparent = false;
    const Texture* texture = nullptr;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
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
};

struct RenderFrame {
    std::vector<CameraPass> passes;
    std::vector<DrawBatch> batches;
    std::vector<MeshInstance> instances;
    std::vector<SpriteDraw> sprites;
    void Clear();
};

// Fills `frame` from the registries for a window of `screen` pixels. Cameras with a texture come
// first (the UI shows their picture this very frame), then the rest by depth, then by node name.
// Keeps its scratch space, so a warm builder filling a reused frame allocates nothing.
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
    // A transparent mesh or a sprite, by its distance from the camera.
    struct Sorted {
        float depth;
        int sortOrder;
        std::uint32_t index;   // into _drawables, or into the sprite registry when `sprite`
        bool sprite;
    };
    void AddPass(RenderFrame& frame, const Camera& camera, glm::ivec2 screen, const LightSettings& light);
    void AddOpaque(RenderFrame& frame, std::uint32_t mask);
    void AddTransparent(RenderFrame& frame, const CameraPass& pass, std::uint32_t mask);

    std::vector<Drawable> _drawables;
    std::vector<const Camera*> _cameras;
    std::vector<std::uint32_t> _counts;
    std::vector<Sorted> _sorted;
};

}  // namespace engine
