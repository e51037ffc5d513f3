// pt-icon: cuts a square out of a screenshot of the game, rounds its corners and writes it at each
// icon size, as ICON_DIR/<N>x<N>/pockettrio.png (the layout of the desktop's hicolor theme).
//
//   pt-icon SHOT.png X Y SIDE ICON_DIR 16 32 48 ...

#include "engine/render/bitmap.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Cuts one square from a picture and writes it out at several sizes. main reads the numbers
// through Number, calls Crop once, and then runs Resized, RoundCorners and the PNG writer for each
// size, starting again from the full crop so that no icon is scaled from another icon. Problems
// with the numbers or the square are thrown as exceptions, which main prints before it returns 1;
// icons written before a failure stay on disk.
int Number(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The error code catches text without leading digits and values too large for int. The end
    // pointer catches leftovers: "16px" parses as 16 but stops at the p.
    if (ec != std::errc{} || end != text.data() + text.size() || n <= 0) {
        throw std::invalid_argument("not a positive whole number: " + std::string(text));
    }
    return n;
}

engine::Bitmap Crop(const engine::Bitmap& shot, int x, int y, int side) {
    // A square that ends exactly on the edge fits: x 40 and side 500 in a picture 540 wide. The
    // row copy below has no bounds check of its own.
    if (x + side > shot.width || y + side > shot.height) {
        throw std::invalid_argument("the square does not fit in the screenshot");
    }
    engine::Bitmap out{side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side)};
    for (int row = 0; row < side; ++row) {
        // Rows lie shot.width apart in the source but side apart in the result, so they are copied
        // one by one. With width 100, x 10 and y 5, row 2 starts at (5 + 2) * 100 + 10 = 710.
        const auto from = shot.pixels.begin() + static_cast<std::ptrdiff_t>((y + row) * shot.width + x);
        std::copy(from, from + side, out.pixels.begin() + static_cast<std::ptrdiff_t>(row * side));
    }
    return out;
}

engine::Bitmap Resized(const engine::Bitmap& square, int size) {
    // The buffer gets its full size first, since stb writes into it directly. The zero strides in
    // the call mean rows without gaps, which holds for both bitmaps.
    engine::Bitmap out{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    // Straight alpha is fine here: the square is opaque until its corners are rounded below.
    stbir_resize_uint8(reinterpret_cast<const unsigned char*>(square.pixels.data()), square.width, square.height, 0,
                       reinterpret_cast<unsigned char*>(out.pixels.data()), size, size, 0, 4);
    return out;
}

// Corners rounded to a fifth of the side, edges smoothed over one pixel.
void RoundCorners(engine::Bitmap& icon) {
    const float n = static_cast<float>(icon.width);
    const float radius = n / 5.0f;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // How far the pixel's centre lies outside the straight middle part, or 0 within it.
            // For a side of 50 the radius is 10: column 0 gives 9.5, column 20 gives 0.
            const float dx = std::max({radius - px, px - (n - radius), 0.0f});
            const float dy = std::max({radius - py, py - (n - radius), 0.0f});
            // Half a pixel is added so that straight edges stay opaque: 10 - 9.5 + 0.5 = 1. In the
            // very corner the distance is about 13.4, which clamps to 0.
            const float coverage = std::clamp(radius - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f);
            std::uint32_t& p = icon.pixels[static_cast<std::size_t>(y * icon.width + x)];
            const auto alpha = static_cast<std::uint32_t>(std::lround(coverage * static_cast<float>(p >> 24)));
            p = (p & 0x00ffffffu) | (alpha << 24);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: pt-icon SHOT.png X Y SIDE ICON_DIR SIZE...\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The program name, five fixed arguments and at least one size make seven.
    if (argc < 7) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const engine::Bitmap square =
            Crop(engine::ReadBitmap(argv[1]), Number(argv[2]), Number(argv[3]), Number(argv[4]));
        const std::filesystem::path dir = argv[5];
        for (int i = 6; i < argc; ++i) {
            const int size = Number(argv[i]);
            engine::Bitmap icon = Resized(square, size);
            RoundCorners(icon);
            const std::filesystem::path file = dir / (std::to_string(size) + "x" + std::to_string(size)) / "pockettrio.png";
            std::filesystem::create_directories(file.parent_path());
            engine::WritePng(file, icon);
            std::printf("%s\n", file.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pt-icon: %s\n", e.what());
        return 1;
    }
}
