/*
 * Reads single pixels of a bitmap and moves whole bitmaps to and from image files through stb.
 * WritePng encodes in memory before it touches the disk, so an encoding failure leaves no file
 * behind. ReadBitmap lets stb decode, copies the result into a vector and frees stb's buffer.
 */
#include "engine/render/bitmap.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine {

std::uint32_t Bitmap::At(int x, int y) const {
    // Checked before the casts below, where a negative coordinate would wrap to a huge index.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        throw std::out_of_range(fmt::format("Pixel ({}, {}) is outside the {}x{} image", x, y, width, height));
    }
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

Color Bitmap::ColorAt(int x, int y) const {
    const std::uint32_t p = At(x, y);
    const auto channel = [p](int shift) { return static_cast<float>((p >> shift) & 0xffu) / 255.0f; };
    return {channel(0), channel(8), channel(16), channel(24)};
}

void WritePng(const std::filesystem::path& path, const Bitmap& image) {
    // stb reads width * height * 4 bytes without knowing the vector's size, so a mismatch could
    // run past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw std::runtime_error(fmt::format("Cannot write {}: the image is empty or malformed", path.string()));
    }
    std::string png;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the string
    // through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0) {
        throw std::runtime_error(fmt::format("Cannot encode {} as PNG", path.string()));
    }
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    std::filesystem::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Closing flushes what is still buffered, so a late write error shows in the check below.
        out.close();
        if (!out) {
            // Saved first, since removing the file may change errno.
            const int err = errno;
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw std::runtime_error(fmt::format("Cannot write {}: {}", path.string(), std::strerror(err)));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error(fmt::format("Cannot write {}: {}", path.string(), ec.message()));
    }
}

Bitmap ReadBitmap(const std::filesystem::path& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The 4 makes stb deliver four channels whatever the file holds; channels receives the file's
    // own count.
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        throw std::runtime_error(fmt::format("Cannot read image {}: {}", path.string(), stbi_failure_reason()));
    }
    Bitmap image{.width = w, .height = h, .pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    std::memcpy(image.pixels.data(), data, image.pixels.size() * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace engine
