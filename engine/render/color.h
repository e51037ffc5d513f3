#pragma once
// Colors are linear-free, plain 0..1 RGBA as authored (the palette is picked by eye on screen).

#include <glm/vec4.hpp>

#include <cstdint>

namespace engine {

using Color = glm::vec4;

// 0xRRGGBB with an alpha of 0..1.
constexpr Color Rgb(std::uint32_t hex, float alpha = 1.0f) {
    return Color{static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
                 static_cast<float>(hex & 0xff) / 255.0f, alpha};
}

// Packs a color into the byte order of a vertex (R in the lowest byte).
std::uint32_t PackColor(const Color& c);

}  // namespace engine
