#pragma once
// Textures the renderer draws from. A Texture holds RGBA8 pixels on the CPU (rows top first) that
// the GL renderer uploads when their version changes; a RenderTexture is a picture a camera draws
// into and the UI shows. Both are shared objects: the renderer keeps only a GPU name for each.
// Main thread only.

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

class TextureBase {
public:
    TextureBase(int width, int height);
    virtual ~TextureBase();
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    glm::vec2 Size() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    // Rows of a render texture run bottom first, so whoever samples it flips V.
    virtual bool FlippedV() const { return false; }

    // GPU side, kept by the GL renderer that last drew the texture: names are valid only in the
    // context numbered `gpuContext` (a later renderer, in a later App, makes its own).
    // Mutable: this is the renderer's cache, not part of the picture.
    mutable std::uint32_t gpuContext = 0;
    mutable std::uint32_t gpuName = 0;
    mutable std::uint64_t gpuVersion = 0;

protected:
    int _width;
    int _height;
};

class Texture final : public TextureBase {
public:
    Texture(int width, int height);
    // Reads a PNG (or any format stb_image knows). Throws std::runtime_error naming the file.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);

    std::uint32_t* Pixels() { return _pixels.data(); }
    const std::uint32_t* Pixels() const { return _pixels.data(); }
    // Marks rows [first, last) as changed; the renderer uploads only those.
    void Touch(int firstRow, int lastRow);
    std::uint64_t Version() const { return _version; }
    int DirtyFirst() const { return _dirtyFirst; }
    int DirtyLast() const { return _dirtyLast; }
    // Called by the renderer once it has uploaded the changed rows.
    void ClearDirty() const { _dirtyFirst = _height; _dirtyLast = 0; }
    bool smooth = true;

private:
    std::vector<std::uint32_t> _pixels;  // RGBA8, R in the lowest byte
    std::uint64_t _version = 1;
    mutable int _dirtyFirst = 0;         // rows not yet uploaded; mutable like the GPU cache
    mutable int _dirtyLast;
};

class RenderTexture final : public TextureBase {
public:
    RenderTexture(int width, int height) : TextureBase(width, height) {}
    ~RenderTexture() override;
    bool FlippedV() const override { return true; }
    // Kept by the GL renderer, in the context of `gpuContext`: the framebuffer of the texture, and
    // a multisampled framebuffer with its colour and depth buffers that resolves into it.
    mutable std::uint32_t gpuFramebuffer = 0;
    mutable std::uint32_t gpuMsaaFramebuffer = 0;
    mutable std::uint32_t gpuMsaaColor = 0;
    mutable std::uint32_t gpuDepth = 0;
};

// GPU names of textures that went away, for the GL renderer of their context to delete on the main
// thread; names of a context that is gone are dropped.
struct GpuGarbage {
    struct Name {
        std::uint32_t context;
        std::uint32_t name;
    };
    std::vector<Name> textures;
    std::vector<Name> framebuffers;
    std::vector<Name> renderbuffers;
    // The current App's. Find() makes none: a texture that outlives its App has no context left.
    static GpuGarbage& Get();
    static GpuGarbage* Find();
};

}  // namespace engine
