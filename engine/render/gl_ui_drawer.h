#pragma once
// Draws the UI's DrawList over the window: one draw per command, clipped by scissor.
// Main thread only, with the renderer's context current.

#include "engine/render/gl_program.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>

namespace engine {

class DrawList;
class GlTextures;
struct FrameStats;

class GlUiDrawer {
public:
    explicit GlUiDrawer(GlDialect dialect);
    ~GlUiDrawer();
    GlUiDrawer(const GlUiDrawer&) = delete;
    GlUiDrawer& operator=(const GlUiDrawer&) = delete;

    void Draw(const DrawList& list, glm::ivec2 screen, GlTextures& textures, FrameStats& stats);

private:
    GlProgram _program;
    int _transform = -1;
    std::uint32_t _vertexArray = 0;
    std::uint32_t _vertices = 0;
    std::uint32_t _indices = 0;
    std::size_t _vertexCapacity = 0;  // bytes
    std::size_t _indexCapacity = 0;   // bytes
};

}  // namespace engine
