#pragma once
// The GPU side of textures and render textures for one GL context: uploads what changed, makes
// the framebuffers a camera draws into, and deletes what went away. Main thread only, with the
// context current.

#include <cstdint>

namespace engine {

class TextureBase;
class RenderTexture;

class GlTextures {
public:
    // `context` numbers the GL context (see TextureBase::gpuContext); `samples` is the
    // multisampling of render textures (0: none).
    GlTextures(std::uint32_t context, int samples);
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    // Binds `texture` to unit 0, uploading its changed rows first; nullptr binds a white texel.
    void Bind(const TextureBase* texture);
    // Binds the framebuffer a camera draws `target` through, making it on first use.
    void BeginTarget(const RenderTexture& target);
    // Resolves what was drawn into `target`'s texture.
    void EndTarget(const RenderTexture& target);
    // Deletes the GPU names of textures destroyed since the last call.
    void CollectGarbage();

private:
    void Upload(const TextureBase& texture);
    void MakeTarget(const RenderTexture& target);

    std::uint32_t _context;
    int _samples;
    std::uint32_t _white = 0;
};

}  // namespace engine
