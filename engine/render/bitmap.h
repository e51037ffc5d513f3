#pragma once
// A picture in memory: RGBA8 pixels (R in the lowest byte), rows top first. What the renderer
// reads back from a finished frame, and what a screenshot writes as a PNG.

#include "engine/render/color.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // (x, y) from the top-left. Throws std::out_of_range outside the picture.
    std::uint32_t At(int x, int y) const;
    Color ColorAt(int x, int y) const;
};

// Writes `image` as a PNG, replacing the file whole. Throws std::runtime_error naming the file.
void WritePng(const std::filesystem::path& path, const Bitmap& image);
// Reads a PNG (or any format stb_image knows) as RGBA8. Throws std::runtime_error naming the file.
Bitmap ReadBitmap(const std::filesystem::path& path);

}  // namespace engine
