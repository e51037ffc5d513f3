/*
 * Keeps pixels on the CPU along with the range of rows still to be uploaded, and hands GPU names
 * over for later deletion. Destructors make no GL calls: they queue each name with its context in
 * the App's GpuGarbage, or drop it when that no longer exists.
 */
#include "engine/render/texture.h"

#include "engine/core/app.h"
#include "engine/render/bitmap.h"
#include "engine/render/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

// Rounds to the nearest step: 0.5 * 255 + 0.5 = 128. Red lands in the lowest byte, so opaque red
// is 0xFF0000FF.
std::uint32_t PackColor(const Color& c) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

TextureBase::TextureBase(int width, int height) : _width(width), _height(height) {
    // Made before the App's first texture, so it outlives the textures the App keeps (the font atlas).
    if (App* app = App::TryCurrent()) {
        app->Local<GpuGarbage>();
    }
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument(fmt::format("Texture size {}x{} must be positive", width, height));
    }
}

TextureBase::~TextureBase() {
    if (GpuGarbage* garbage = GpuGarbage::Find(); garbage && gpuName != 0) {
        garbage->textures.push_back({gpuContext, gpuName});
    }
}

// The base constructor runs first and rejects sizes below 1, so the casts see positive values. All
// rows start dirty, which is why Load needs no Touch.
Texture::Texture(int width, int height)
    : TextureBase(width, height), _pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u),
      _dirtyLast(height) {}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    const Bitmap image = ReadBitmap(path);
    auto texture = std::make_shared<Texture>(image.width, image.height);
    std::memcpy(texture->Pixels(), image.pixels.data(), image.pixels.size() * sizeof(std::uint32_t));
    return texture;
}

void Texture::Touch(int firstRow, int lastRow) {
    // Grows one range covering all changes. At height 64, ClearDirty leaves 64..0; touching 10..20
    // and then 30..40 gives 10..40.
    _dirtyFirst = std::min(_dirtyFirst, std::max(0, firstRow));
    _dirtyLast = std::max(_dirtyLast, std::min(_height, lastRow));
    ++_version;
}

RenderTexture::~RenderTexture() {
    GpuGarbage* found = GpuGarbage::Find();
    if (!found) {
        return;
    }
    GpuGarbage& garbage = *found;
    for (const std::uint32_t fb : {gpuFramebuffer, gpuMsaaFramebuffer}) {
        if (fb != 0) {
            garbage.framebuffers.push_back({gpuContext, fb});
        }
    }
    for (const std::uint32_t rb : {gpuMsaaColor, gpuDepth}) {
        if (rb != 0) {
            garbage.renderbuffers.push_back({gpuContext, rb});
        }
    }
}

GpuGarbage& GpuGarbage::Get() { return App::Current().Local<GpuGarbage>(); }

GpuGarbage* GpuGarbage::Find() {
    const App* app = App::TryCurrent();
    return app ? app->FindLocal<GpuGarbage>() : nullptr;
}

}  // namespace engine
