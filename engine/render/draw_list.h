#pragma once
// A list of textured, coloured quads for the 2D pass (the UI), in the order they are drawn.
// Consecutive quads with the same texture and clip rectangle share one command, so a UI drawn
// from the shared atlas costs one draw call per change of texture or clip, not one per element.
// Positions are pixels with the origin at the bottom-left. Colours are straight (not premultiplied)
// alpha, multiplied with the texture's texel.

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

struct Vertex2D {
    glm::vec2 position;
    glm::vec2 uv;
    std::uint32_t color;  // RGBA8, R in the lowest byte
};

struct DrawCommand {
    const TextureBase* texture = nullptr;
    glm::ivec4 clip{0};  // x, y, width, height in pixels from bottom-left; width < 0: no clip
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class DrawList {
public:
    // A clip rectangle that clips nothing.
    static constexpr glm::ivec4 kNoClip{0, 0, -1, -1};

    void Clear();
    // Where the list stands, to drop what was added after it (a pass that must be redone).
    struct Mark {
        std::size_t vertices = 0;
        std::size_t indices = 0;
        std::size_t commands = 0;
        std::uint32_t lastIndexCount = 0;  // the last command's, which later quads may extend
    };
    Mark Here() const;
    void Rewind(const Mark& mark);
    // Corners in the order bottom-left, bottom-right, top-right, top-left; uv as u0, v0 (the top),
    // u1, v1 (the bottom).
    void AddQuad(const glm::vec2 (&corners)[4], const glm::vec4& uv, std::uint32_t color, const TextureBase* texture,
                 const glm::ivec4& clip);
    // An axis-aligned quad from `min` to `max` (pixels, bottom-left origin).
    void AddRect(glm::vec2 min, glm::vec2 max, const glm::vec4& uv, std::uint32_t color, const TextureBase* texture,
                 const glm::ivec4& clip = kNoClip);
    // A sprite in nine slices: its border (texture pixels, times `borderScale`) keeps its size and
    // the middle stretches. Borders larger than the rectangle shrink to fit. No border: one quad.
    void AddSliced(const Sprite& sprite, glm::vec2 min, glm::vec2 max, float borderScale, std::uint32_t color,
                   const glm::ivec4& clip = kNoClip);

    const std::vector<Vertex2D>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    const std::vector<DrawCommand>& Commands() const { return _commands; }
    std::size_t QuadCount() const { return _vertices.size() / 4; }

private:
    std::vector<Vertex2D> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<DrawCommand> _commands;
};

}  // namespace engine
