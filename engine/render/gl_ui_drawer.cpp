/*
 * Loads the whole draw list into one vertex and one index buffer, then walks the commands in
 * order, setting scissor and texture before each indexed draw. The constructor records the vertex
 * layout in a vertex array, so Draw only binds that and refills the buffers. Positions are pixels
 * from the bottom left, the same space glScissor uses. Draw enables blending but does not choose
 * the blend function, which must already be set.
 */
#include "engine/render/gl_ui_drawer.h"

#include "engine/render/draw_list.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gl_textures.h"
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace engine {

namespace {
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

// Writes to the buffer bound to the target. Growing by half again avoids reallocating for each
// small increase: 1000 bytes into an empty buffer reserve 1500, so a later 1400 fits.
void Fill(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes > capacity) {
        capacity = bytes + bytes / 2;
        gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

GlUiDrawer::GlUiDrawer(GlDialect dialect) {
    _program.Build("ui", dialect, shaders::kQuadVertex, shaders::kQuadFragment);
    _transform = _program.Uniform("uTransform");
    _program.Use();
    gl::Uniform1i(_program.Uniform("uTexture"), 0);
    gl::GenVertexArrays(1, &_vertexArray);
    gl::BindVertexArray(_vertexArray);
    gl::GenBuffers(1, &_vertices);
    gl::GenBuffers(1, &_indices);
    gl::BindBuffer(GL_ARRAY_BUFFER, _vertices);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
    gl::EnableVertexAttribArray(0);
    // Two floats feed the shader's vec3 position; GL fills the absent z with 0.
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, uv)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, color)));
    gl::BindVertexArray(0);
}

GlUiDrawer::~GlUiDrawer() {
    gl::DeleteVertexArrays(1, &_vertexArray);
    gl::DeleteBuffers(1, &_vertices);
    gl::DeleteBuffers(1, &_indices);
}

void GlUiDrawer::Draw(const DrawList& list, glm::ivec2 screen, GlTextures& textures, FrameStats& stats) {
    stats.uiQuads = static_cast<std::uint32_t>(list.QuadCount());
    if (list.Commands().empty()) {
        return;
    }
    gl::BindVertexArray(_vertexArray);
    // The vertex array remembers the index buffer but not this binding, so only this one is made
    // again before filling.
    gl::BindBuffer(GL_ARRAY_BUFFER, _vertices);
    Fill(GL_ARRAY_BUFFER, _vertexCapacity, list.Vertices().data(), list.Vertices().size() * sizeof(Vertex2D));
    Fill(GL_ELEMENT_ARRAY_BUFFER, _indexCapacity, list.Indices().data(), list.Indices().size() * sizeof(std::uint32_t));

    _program.Use();
    const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(screen.x), 0.0f, static_cast<float>(screen.y));
    gl::UniformMatrix4fv(_transform, 1, GL_FALSE, glm::value_ptr(pixels));
    gl::Viewport(0, 0, screen.x, screen.y);
    gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    bool clipping = false;
    for (const DrawCommand& c : list.Commands()) {
        // A negative width means no clipping, while 0 still clips and hides everything. Negative
        // heights are raised to 0 below because glScissor rejects them.
        const bool clip = c.clip.z >= 0;
        if (clip != clipping) {
            clipping = clip;
            clip ? gl::Enable(GL_SCISSOR_TEST) : gl::Disable(GL_SCISSOR_TEST);
        }
        if (clip) {
            gl::Scissor(c.clip.x, c.clip.y, c.clip.z, std::max(c.clip.w, 0));
        }
        textures.Bind(c.texture);
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                         Offset(static_cast<std::size_t>(c.firstIndex) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        ++stats.uiCommands;
    }
    // Scissor and depth mask also limit glClear, so both are put back. Depth testing stays off and
    // blending stays on.
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
}

}  // namespace engine
