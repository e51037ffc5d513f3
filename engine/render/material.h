#pragma once
// How a mesh looks. Materials are small values; meshes of one primitive and one pass draw in one
// instanced batch whatever their colors.

#include "engine/render/color.h"

namespace engine {

struct Material {
    Color color{1.0f};
    bool unlit = false;     // ignores the sun and the hemisphere light (glows in its own color)
    bool fog = true;        // fades into the fog color with distance when fog is on

    // Drawn after the opaque meshes, back to front, without writing depth.
    bool Transparent() const { return color.a < 0.999f; }
};

}  // namespace engine
