/*
 * Draws the backgrounds, meshes and sprites of a frame with three GL programs. The constructor
 * builds the programs and the vertex arrays, and the destructor needs the same context current.
 * Upload fills one instance buffer and one sprite buffer for the whole frame. Draw then runs per
 * camera pass: it clears, sets the pass's uniforms and walks its batches, which are ranges in
 * those two buffers, so Upload must come before the frame's first Draw.
 */
#include "engine/render/gl_scene_drawer.h"

#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gl_textures.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cstdint>

namespace engine {

namespace {
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

// Grows a buffer to hold `bytes` (orphaning the old storage) and fills it.
void Fill(std::uint32_t buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
    // Growing by half spares a reallocation on small increases: 1000 bytes into an empty buffer
    // reserve 1500, so 1400 next time fit, while 1600 reserve 2400. The capacity never shrinks.
    if (bytes > capacity) {
        capacity = bytes + bytes / 2;
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) {
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}
}  // namespace

GlSceneDrawer::GlSceneDrawer(GlDialect dialect) {
    _mesh.Build("mesh", dialect, shaders::kMeshVertex, shaders::kMeshFragment);
    _sky.Build("sky", dialect, shaders::kSkyVertex, shaders::kSkyFragment);
    _quad.Build("sprite", dialect, shaders::kQuadVertex, shaders::kQuadFragment);
    // Filled by position, so the order here must match the members of MeshUniforms. A name the
    // program lacks gives -1, which GL ignores when it is set.
    _mu = {_mesh.Uniform("uViewProjection"), _mesh.Uniform("uSunDirection"), _mesh.Uniform("uSunColor"),
           _mesh.Uniform("uSkyAmbient"),     _mesh.Uniform("uGroundAmbient"), _mesh.Uniform("uCameraPosition"),
           _mesh.Uniform("uFogColor"),       _mesh.Uniform("uFogRange"),     _mesh.Uniform("uLit"),
           _mesh.Uniform("uFog")};
    _skyTop = _sky.Uniform("uSkyTop");
    _skyBottom = _sky.Uniform("uSkyBottom");
    _skyInverse = _sky.Uniform("uInverseViewProjection");
    _skyHorizon = _sky.Uniform("uHorizon");
    _quadTransform = _quad.Uniform("uTransform");
    // glUniform acts on the program in use. The sampler keeps unit 0 from here on, so the draws do
    // not set it again.
    _quad.Use();
    gl::Uniform1i(_quad.Uniform("uTexture"), 0);

    gl::GenBuffers(1, &_instanceBuffer);
    for (std::size_t p = 0; p < _meshes.size(); ++p) {
        const Mesh& mesh = PrimitiveMesh(static_cast<Primitive>(p));
        GpuMesh& g = _meshes[p];
        gl::GenVertexArrays(1, &g.vertexArray);
        gl::BindVertexArray(g.vertexArray);
        gl::GenBuffers(1, &g.vertices);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vertices);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                       mesh.vertices.data(), GL_STATIC_DRAW);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        gl::GenBuffers(1, &g.indices);
        // The vertex array records the element buffer binding, so this must happen while it is
        // bound; DrawMeshes then gets the indices by binding the array alone.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                       mesh.indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<int>(mesh.indices.size());
        // The per-instance attributes; their pointers are set per batch (no base instance in ES 3.0).
        for (GLuint a = 2; a <= 6; ++a) {
            gl::EnableVertexAttribArray(a);
            // Locations 2 to 5 hold the columns of the model matrix and 6 the color; divisor 1
            // advances them once per instance instead of once per vertex.
            gl::VertexAttribDivisor(a, 1);
        }
    }
    // Core GL refuses to draw without a vertex array, so the sky, which has no vertex data, binds
    // this empty one.
    gl::GenVertexArrays(1, &_emptyVertexArray);
    gl::GenVertexArrays(1, &_spriteVertexArray);
    gl::BindVertexArray(_spriteVertexArray);
    gl::GenBuffers(1, &_spriteBuffer);
    gl::BindBuffer(GL_ARRAY_BUFFER, _spriteBuffer);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, uv)));
    gl::EnableVertexAttribArray(2);
    // GL_TRUE normalises the four color bytes, so 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), Offset(offsetof(SpriteVertex, color)));
    gl::BindVertexArray(0);
}

GlSceneDrawer::~GlSceneDrawer() {
    for (GpuMesh& g : _meshes) {
        gl::DeleteVertexArrays(1, &g.vertexArray);
        gl::DeleteBuffers(1, &g.vertices);
        gl::DeleteBuffers(1, &g.indices);
    }
    gl::DeleteBuffers(1, &_instanceBuffer);
    gl::DeleteBuffers(1, &_spriteBuffer);
    gl::DeleteVertexArrays(1, &_emptyVertexArray);
    gl::DeleteVertexArrays(1, &_spriteVertexArray);
}

void GlSceneDrawer::Upload(const RenderFrame& frame) {
    Fill(_instanceBuffer, _instanceCapacity, frame.instances.data(), frame.instances.size() * sizeof(MeshInstance));
    _spriteVertices.clear();
    // Each sprite becomes six vertices already moved by its model matrix, in frame order. Sprite n
    // thus starts at vertex 6 * n, which DrawSprites relies on, and sprites with different
    // matrices can share a draw call.
    for (const SpriteDraw& s : frame.sprites) {
        const std::uint32_t color = PackColor(s.color);
        // Corners of the unit quad with their uv: v0 is the picture's top.
        const float corners[4][4] = {{-0.5f, -0.5f, s.uv.x, s.uv.w},
                                     {0.5f, -0.5f, s.uv.z, s.uv.w},
                                     {0.5f, 0.5f, s.uv.z, s.uv.y},
                                     {-0.5f, 0.5f, s.uv.x, s.uv.y}};
        for (const int k : {0, 1, 2, 0, 2, 3}) {
            const glm::vec4 p = s.model * glm::vec4(corners[k][0], corners[k][1], 0.0f, 1.0f);
            _spriteVertices.push_back({{p.x, p.y, p.z}, {corners[k][2], corners[k][3]}, color});
        }
    }
    Fill(_spriteBuffer, _spriteCapacity, _spriteVertices.data(), _spriteVertices.size() * sizeof(SpriteVertex));
}

void GlSceneDrawer::Clear(const CameraPass& pass) {
    const CameraSettings& s = pass.camera->Settings();
    // glClear ignores the viewport but obeys the scissor box, so this keeps a pass with a partial
    // viewport from wiping its neighbours. It also obeys the depth mask, which must be on.
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
    gl::DepthMask(GL_TRUE);
    switch (s.clear) {
    case ClearMode::SolidColor:
        gl::ClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, s.clearColor.a);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearMode::DepthOnly: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Sky:
        // The sky draw stands in for a color clear, so only depth is cleared. With the depth test
        // off the triangle writes no depth either, so it cannot hide what is drawn later.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        gl::Disable(GL_DEPTH_TEST);
        gl::Disable(GL_BLEND);
        _sky.Use();
        gl::Uniform3fv(_skyTop, 1, glm::value_ptr(glm::vec3(s.skyTop)));
        gl::Uniform3fv(_skyBottom, 1, glm::value_ptr(glm::vec3(s.skyBottom)));
        gl::UniformMatrix4fv(_skyInverse, 1, GL_FALSE, glm::value_ptr(glm::inverse(pass.projection * pass.view)));
        gl::Uniform1i(_skyHorizon, s.projection == Projection::Perspective ? 1 : 0);
        gl::BindVertexArray(_emptyVertexArray);
        gl::DrawArrays(GL_TRIANGLES, 0, 3);
        break;
    }
    gl::Disable(GL_SCISSOR_TEST);
}

void GlSceneDrawer::SetPassUniforms(const CameraPass& pass) {
    const LightSettings& l = pass.light;
    const glm::mat4 viewProjection = pass.projection * pass.view;
    _mesh.Use();
    gl::UniformMatrix4fv(_mu.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    gl::Uniform3fv(_mu.sunDirection, 1, glm::value_ptr(l.sunDirection));
    gl::Uniform3fv(_mu.sunColor, 1, glm::value_ptr(glm::vec3(l.sunColor) * l.sunIntensity));
    gl::Uniform3fv(_mu.skyAmbient, 1, glm::value_ptr(glm::vec3(l.skyAmbient) * l.ambientIntensity));
    gl::Uniform3fv(_mu.groundAmbient, 1, glm::value_ptr(glm::vec3(l.groundAmbient) * l.ambientIntensity));
    gl::Uniform3fv(_mu.cameraPosition, 1, glm::value_ptr(pass.position));
    gl::Uniform3fv(_mu.fogColor, 1, glm::value_ptr(glm::vec3(l.fogColor)));
    gl::Uniform2f(_mu.fogRange, l.fogStart, l.fogEnd);
    // Fog is settled per batch, so the pass's switch is kept for DrawMeshes to combine with the
    // batch's own.
    _fogOn = l.fog;
    _quad.Use();
    gl::UniformMatrix4fv(_quadTransform, 1, GL_FALSE, glm::value_ptr(viewProjection));
}

void GlSceneDrawer::Draw(const RenderFrame& frame, const CameraPass& pass, GlTextures& textures, FrameStats& stats) {
    gl::Viewport(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
    Clear(pass);
    SetPassUniforms(pass);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    bool blending = false;
    // A pass owns a run of the frame's batches: firstBatch 5 and batchCount 3 mean batches 5, 6
    // and 7. Once a transparent one turns blending on it stays on, so opaque batches have to come
    // first in the run.
    for (std::uint32_t i = 0; i < pass.batchCount; ++i) {
        const DrawBatch& batch = frame.batches[pass.firstBatch + i];
        if (batch.transparent && !blending) {
            // Seen through, so they test depth but leave it for what lies behind the next one.
            blending = true;
            gl::Enable(GL_BLEND);
            gl::DepthMask(GL_FALSE);
        }
        if (batch.kind == BatchKind::Meshes) {
            DrawMeshes(batch, stats);
        } else {
            DrawSprites(batch, textures, stats);
        }
    }
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
}

void GlSceneDrawer::DrawMeshes(const DrawBatch& batch, FrameStats& stats) {
    const GpuMesh& g = _meshes[static_cast<std::size_t>(batch.mesh)];
    // SetPassUniforms and sprite batches leave the quad program in use, and the uniforms below
    // belong to this one.
    _mesh.Use();
    gl::Uniform1i(_mu.lit, batch.unlit ? 0 : 1);
    gl::Uniform1i(_mu.fog, batch.fog && _fogOn ? 1 : 0);
    gl::BindVertexArray(g.vertexArray);
    gl::BindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // The batch's start goes into the attribute pointers: with first 10, instance 0 of the draw
    // reads element 10 of the buffer. glVertexAttribPointer records the buffer bound at the call,
    // so the instance buffer must be bound before.
    const std::size_t base = static_cast<std::size_t>(batch.first) * sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c) {
        // A mat4 attribute takes four locations, one column each, at 0, 16, 32 and 48 bytes into
        // the matrix.
        gl::VertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                Offset(base + offsetof(MeshInstance, model) + c * sizeof(glm::vec4)));
    }
    gl::VertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, color)));
    gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(batch.count));
    ++stats.drawCalls;
    ++stats.meshBatches;
    stats.meshInstances += batch.count;
}

void GlSceneDrawer::DrawSprites(const DrawBatch& batch, GlTextures& textures, FrameStats& stats) {
    _quad.Use();
    textures.Bind(batch.texture);
    gl::BindVertexArray(_spriteVertexArray);
    // Counts sprites in vertices: first 2 and count 3 draw 18 vertices starting at vertex 12.
    gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first * 6), static_cast<GLsizei>(batch.count * 6));
    ++stats.drawCalls;
}

}  // namespace engine
