#pragma once

#include "engine/render/color.h"

#include <cmath>

namespace pt::test {

// Relative luminance contrast, as used for text legibility (4.5 reads as normal text).
inline float Contrast(const engine::Color& a, const engine::Color& b) {
    const auto lum = [](const engine::Color& c) {
        const auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    const float x = lum(a) + 0.05f, y = lum(b) + 0.05f;
    return x > y ? x / y : y / x;
}

}  // namespace pt::test
