/*
 * Creates GL objects for textures on first use and afterwards sends only their changed rows. The
 * GL names are stored in the texture objects with a context number, and Bind drops names that
 * belong to another context before using them. Camera drawing goes between BeginTarget and
 * EndTarget; with multisampling on it lands in a separate framebuffer, which EndTarget copies into
 * the texture. Names to delete wait in the shared GpuGarbage lists until CollectGarbage runs.
 */
#include "engine/render/gl_textures.h"

#include "engine/core/log.h"
#include "engine/render/gl_api.h"
#include "engine/render/texture.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace engine {

namespace {
// Applies to whichever texture is bound, so bind first. The min filter must be set because GL's
// default expects mipmaps, and a texture with only level 0 would then be incomplete and not show
// its pixels.
void Filter(GLint filter) {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

template <typename Delete>
void Collect(std::vector<GpuGarbage::Name>& names, std::uint32_t context, Delete&& remove) {
    for (const GpuGarbage::Name& n : names) {
        // Names of another context died with it; deleting them here could hit a live object.
        if (n.context == context) {
            remove(1, &n.name);
        }
    }
    // Names skipped above are dropped too, so no name is deleted twice or kept for a context that
    // is gone.
    names.clear();
}
}  // namespace

GlTextures::GlTextures(std::uint32_t context, int samples) : _context(context), _samples(samples) {
    // Every byte is 0xff, so byte order does not matter. Multiplied by the vertex color this texel
    // changes nothing, which lets untextured quads use the textured shader.
    const std::uint32_t white = 0xffffffffu;
    gl::GenTextures(1, &_white);
    gl::BindTexture(GL_TEXTURE_2D, _white);
    Filter(GL_NEAREST);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
}

GlTextures::~GlTextures() {
    gl::DeleteTextures(1, &_white);
    CollectGarbage();
}

void GlTextures::Bind(const TextureBase* texture) {
    gl::ActiveTexture(GL_TEXTURE0);
    if (!texture) {
        gl::BindTexture(GL_TEXTURE_2D, _white);
        return;
    }
    // This test comes before gpuName is used, since the same number may name an unrelated object
    // in this context. Zeroed names make the code below create everything afresh.
    if (texture->gpuContext != _context) {
        // Made by an earlier context (an earlier App): start again here.
        texture->gpuContext = _context;
        texture->gpuName = 0;
        texture->gpuVersion = 0;
        if (const auto* target = dynamic_cast<const RenderTexture*>(texture)) {
            target->gpuFramebuffer = target->gpuMsaaFramebuffer = target->gpuMsaaColor = target->gpuDepth = 0;
        }
    }
    if (const auto* pixels = dynamic_cast<const Texture*>(texture)) {
        Upload(*pixels);
        return;
    }
    if (texture->gpuName == 0) {
        // A render texture no camera has drawn yet: shows as clear.
        MakeTarget(static_cast<const RenderTexture&>(*texture));
    }
    gl::BindTexture(GL_TEXTURE_2D, texture->gpuName);
}

void GlTextures::Upload(const TextureBase& base) {
    const auto& texture = static_cast<const Texture&>(base);
    const int w = texture.Width();
    if (texture.gpuName == 0) {
        gl::GenTextures(1, &texture.gpuName);
        gl::BindTexture(GL_TEXTURE_2D, texture.gpuName);
        Filter(texture.smooth ? GL_LINEAR : GL_NEAREST);
        // Pixels are four bytes, so every row is a multiple of 4 and this alignment adds no
        // padding at any width.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels());
        texture.gpuVersion = texture.Version();
        texture.ClearDirty();
        return;
    }
    gl::BindTexture(GL_TEXTURE_2D, texture.gpuName);
    if (texture.gpuVersion == texture.Version()) {
        return;
    }
    // The range is half-open: first 10 and last 14 send 4 rows, starting 10 * w pixels in. An
    // empty range sends nothing, but the version is still recorded so the next bind returns early.
    const int first = texture.DirtyFirst();
    const int last = texture.DirtyLast();
    if (last > first) {
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, w, last - first, GL_RGBA, GL_UNSIGNED_BYTE,
                          texture.Pixels() + static_cast<std::size_t>(first) * static_cast<std::size_t>(w));
    }
    texture.gpuVersion = texture.Version();
    texture.ClearDirty();
}

void GlTextures::MakeTarget(const RenderTexture& t) {
    const int w = t.Width();
    const int h = t.Height();
    gl::GenTextures(1, &t.gpuName);
    gl::BindTexture(GL_TEXTURE_2D, t.gpuName);
    Filter(GL_LINEAR);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::GenFramebuffers(1, &t.gpuFramebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.gpuFramebuffer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.gpuName, 0);
    gl::GenRenderbuffers(1, &t.gpuDepth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, t.gpuDepth);
    // Depth uses the same sample count as the color it is paired with, as mixed counts make a
    // framebuffer incomplete. A count of 0 gives ordinary storage, matching the texture.
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH_COMPONENT24, w, h);
    if (_samples > 0) {
        // Drawn multisampled, then resolved into the texture by EndTarget.
        gl::GenRenderbuffers(1, &t.gpuMsaaColor);
        gl::BindRenderbuffer(GL_RENDERBUFFER, t.gpuMsaaColor);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, w, h);
        gl::GenFramebuffers(1, &t.gpuMsaaFramebuffer);
        gl::BindFramebuffer(GL_FRAMEBUFFER, t.gpuMsaaFramebuffer);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.gpuMsaaColor);
    }
    // Attaches to the framebuffer bound last: the multisampled one if it was made, else the
    // texture's own.
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.gpuDepth);
    const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Cleared once, so a picture shown before its camera first draws is transparent, not garbage.
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error(fmt::format("Render texture {}x{} is incomplete (status 0x{:x})", w, h, status));
    }
}

void GlTextures::BeginTarget(const RenderTexture& target) {
    // Bind has to come before the framebuffer is bound below, because MakeTarget ends with
    // framebuffer 0 bound.
    if (target.gpuContext != _context || target.gpuName == 0) {
        Bind(&target);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.gpuMsaaFramebuffer != 0 ? target.gpuMsaaFramebuffer : target.gpuFramebuffer);
}

void GlTextures::EndTarget(const RenderTexture& target) {
    if (target.gpuMsaaFramebuffer != 0) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target.gpuMsaaFramebuffer);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.gpuFramebuffer);
        // Resolving samples needs source and destination rectangles of the same size. Depth is not
        // copied, only color.
        gl::BlitFramebuffer(0, 0, target.Width(), target.Height(), 0, 0, target.Width(), target.Height(),
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTextures::CollectGarbage() {
    GpuGarbage& g = GpuGarbage::Get();
    Collect(g.textures, _context, gl::DeleteTextures);
    Collect(g.framebuffers, _context, gl::DeleteFramebuffers);
    Collect(g.renderbuffers, _context, gl::DeleteRenderbuffers);
}

}  // namespace engine
