/*
 * Writes small images to disk as PNG and reads them back, checking that size, pixels and row order
 * survive the trip and that an unusable path raises an error naming it and leaves no file.
 */
#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(BitmapTest, PngRoundTripKeepsEveryPixelAndRowOrder) {
    const fs::path file = fs::temp_directory_path() / ("pt-bitmap-" + std::to_string(::getpid()) + ".png");
    Bitmap image{.width = 3, .height = 2, .pixels = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0x80ffffffu, 0xff000000u, 0xff123456u}};
    WritePng(file, image);
    const Bitmap back = ReadBitmap(file);
    fs::remove(file);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(back.At(0, 0), 0xff0000ffu) << "row 0 is the top";
    // The low byte is red: 0xff0000ff reads back with r = 1, so a packed value runs alpha, blue,
    // green, red from its top byte down.
    EXPECT_FLOAT_EQ(back.ColorAt(0, 0).r, 1.0f);
    // Column 3 is one past the row, yet index 3 still lies within the six pixels, so the check has
    // to be on x itself.
    EXPECT_THROW(back.At(3, 0), std::out_of_range);
}

TEST(BitmapTest, AFileThatCannotBeWrittenThrowsNamingIt) {
    const fs::path file = fs::temp_directory_path() / "pt-no-such-folder-for-images" / "shot.png";
    const Bitmap image{.width = 1, .height = 1, .pixels = {0xffffffffu}};
    try {
        WritePng(file, image);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THROW(ReadBitmap(file), std::runtime_error);
}

}  // namespace
}  // namespace engine
