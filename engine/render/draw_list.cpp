#include "engine/render/draw_list.h"

namespace engine {

void DrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
}

void DrawList::AddQuad(const glm::vec2 (&corners)[4], const glm::vec4& uv, std::uint32_t color,
                       const TextureBase* texture, const glm::ivec4& clip) {
    if (_commands.empty() || _commands.back().texture != texture || _commands.back().clip != clip) {
        _commands.push_back({texture, clip, static_cast<std::uint32_t>(_indices.size()), 0});
    }
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.push_back({corners[0], {uv.x, uv.w}, color});
    _vertices.push_back({corners[1], {uv.z, uv.w}, color});
    _vertices.push_back({corners[2], {uv.z, uv.y}, color});
    _vertices.push_back({corners[3], {uv.x, uv.y}, color});
    for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) {
        _indices.push_back(base + k);
    }
    _commands.back().indexCount += 6;
}

}  // namespace engine
