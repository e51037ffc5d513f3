/*
 * Builds vertex, index and command arrays that grow together, one quad at a time. AddSliced cuts a
 * sprite into rectangles for AddRect, which passes its corners to AddQuad, where batching is
 * decided. Here and Rewind undo additions across all three arrays.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

namespace engine {

DrawList::Mark DrawList::Here() const {
    return {_vertices.size(), _indices.size(), _commands.size(), _commands.empty() ? 0u : _commands.back().indexCount};
}

// The mark must come from this list, with no Clear or earlier Rewind since. Truncating isn't
// enough: a last command of 6 indices at the mark may have grown to 18, so its count is put back.
void DrawList::Rewind(const Mark& mark) {
    _vertices.resize(mark.vertices);
    _indices.resize(mark.indices);
    _commands.resize(mark.commands);
    if (!_commands.empty()) {
        _commands.back().indexCount = mark.lastIndexCount;
    }
}

void DrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _commands.clear();
}

void DrawList::AddQuad(const glm::vec2 (&corners)[4], const glm::vec4& uv, std::uint32_t color,
                       const TextureBase* texture, const glm::ivec4& clip) {
    // Only the last command can grow, which keeps the drawing order: textures A, B, A make three
    // commands.
    if (_commands.empty() || _commands.back().texture != texture || _commands.back().clip != clip) {
        _commands.push_back({texture, clip, static_cast<std::uint32_t>(_indices.size()), 0});
    }
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.push_back({corners[0], {uv.x, uv.w}, color});
    _vertices.push_back({corners[1], {uv.z, uv.w}, color});
    _vertices.push_back({corners[2], {uv.z, uv.y}, color});
    _vertices.push_back({corners[3], {uv.x, uv.y}, color});
    // Two counter-clockwise triangles share the diagonal from corner 0 to 2. Indices count from
    // the start of the list, so the second quad uses 4, 5, 6, 4, 6, 7.
    for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) {
        _indices.push_back(base + k);
    }
    _commands.back().indexCount += 6;
}

void DrawList::AddRect(glm::vec2 min, glm::vec2 max, const glm::vec4& uv, std::uint32_t color,
                       const TextureBase* texture, const glm::ivec4& clip) {
    const glm::vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    AddQuad(corners, uv, color, texture, clip);
}

void DrawList::AddSliced(const Sprite& sprite, glm::vec2 min, glm::vec2 max, float borderScale, std::uint32_t color,
                         const glm::ivec4& clip) {
    const TextureBase* texture = sprite.texture.get();
    if (sprite.border == glm::vec4(0.0f) || !texture) {
        AddRect(min, max, sprite.uv, color, texture, clip);
        return;
    }
    // Border sizes on screen (left, bottom, right, top), shrunk together when they would overlap.
    glm::vec4 b = sprite.border * borderScale;
    const glm::vec2 size = max - min;
    // One factor serves both axes, so corners keep their proportions: borders of 20 and 20 in a
    // width of 30 give 0.75, or 15 each.
    const float fit = std::min({1.0f, b.x + b.z > 0.0f ? size.x / (b.x + b.z) : 1.0f,
                                b.y + b.w > 0.0f ? size.y / (b.y + b.w) : 1.0f});
    b *= std::max(fit, 0.0f);
    const glm::vec2 texel = 1.0f / texture->Size();
    // Screen x and u at the four cuts; y runs up while v runs down (v0 is the top).
    const float xs[4] = {min.x, min.x + b.x, max.x - b.z, max.x};
    const float ys[4] = {min.y, min.y + b.y, max.y - b.w, max.y};
    // Texture cuts use the unscaled border; borderScale affects only the screen.
    const float us[4] = {sprite.uv.x, sprite.uv.x + sprite.border.x * texel.x, sprite.uv.z - sprite.border.z * texel.x,
                         sprite.uv.z};
    const float vs[4] = {sprite.uv.w, sprite.uv.w - sprite.border.y * texel.y, sprite.uv.y + sprite.border.w * texel.y,
                         sprite.uv.y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Zero borders, or borders that fill the rectangle, leave empty cells.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) {
                continue;
            }
            AddRect({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row + 1], us[col + 1], vs[row]}, color,
                    texture, clip);
        }
    }
}

}  // namespace engine
