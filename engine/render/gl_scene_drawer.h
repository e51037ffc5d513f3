#pragma once
// Draws the camera passes of a RenderFrame: the clear (sky gradient, color or depth only), the
// opaque instanced batches, then transparent meshes and sprites back to front without writing
// depth. Main thread only, with the renderer's context current.

#include "engine/render/gl_program.h"
#include "engine/render/mesh.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct CameraPass;
struct DrawBatch;
struct FrameStats;
struct RenderFrame;
class GlTextures;

class GlSceneDrawer {
public:
    explicit GlSceneDrawer(GlDialect dialect);
    ~GlSceneDrawer();
    GlSceneDrawer(const GlSceneDrawer&) = delete;
    GlSceneDrawer& operator=(const GlSceneDrawer&) = delete;

    // Sends the frame's instances and sprites to the GPU; once per frame, before any Draw.
    void Upload(const RenderFrame& frame);
    // Draws one pass into the framebuffer bound now.
    void Draw(const RenderFrame& frame, const CameraPass& pass, GlTextures& textures, FrameStats& stats);

private:
    struct GpuMesh {
        std::uint32_t vertexArray = 0;
        std::uint32_t vertices = 0;
        std::uint32_t indices = 0;
        int indexCount = 0;
    };
    struct SpriteVertex {
        float position[3];
        float uv[2];
        std::uint32_t color;
    };
    void Clear(const CameraPass& pass);
    void DrawMeshes(const DrawBatch& batch, FrameStats& stats);
    void DrawSprites(const DrawBatch& batch, GlTextures& textures, FrameStats& stats);
    void SetPassUniforms(const CameraPass& pass);

    GlProgram _mesh;
    GlProgram _sky;
    GlProgram _quad;
    std::array<GpuMesh, static_cast<std::size_t>(Primitive::Count)> _meshes{};
    std::uint32_t _instanceBuffer = 0;
    std::size_t _instanceCapacity = 0;   // bytes
    std::uint32_t _emptyVertexArray = 0;
    std::uint32_t _spriteVertexArray = 0;
    std::uint32_t _spriteBuffer = 0;
    std::size_t _spriteCapacity = 0;     // bytes
    std::vector<SpriteVertex> _spriteVertices;  // reused frame to frame
    struct MeshUniforms {
        int viewProjection, sunDirection, sunColor, skyAmbient, groundAmbient, cameraPosition, fogColor, fogRange,
            lit, fog;
    } _mu{};
    int _skyTop = -1;
    int _skyBottom = -1;
    int _skyInverse = -1;
    int _skyHorizon = -1;
    int _quadTransform = -1;
    bool _fogOn = false;   // the pass's fog setting, for its batches
};

}  // namespace engine
