/*
 * Maps between a rectangle's local units and screen pixels, and does the clip and colour
 * arithmetic for drawing. Hit tests and normalized positions both go back through the inverse of
 * the matrix that layout stored, then compare with the local extent, so turned and scaled
 * rectangles need no special case. Clips are whole-pixel boxes of x, y, width and height.
 */
#include "engine/ui/ui_part.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>

namespace engine {

glm::vec2 RectState::ToScreen(glm::vec2 local) const {
    const glm::vec4 p = toScreen * glm::vec4(local, 0.0f, 1.0f);
    return {p.x, p.y};
}

std::array<glm::vec2, 4> RectState::ScreenCorners() const {
    const glm::vec2 lo = LocalMin();
    const glm::vec2 hi = LocalMax();
    return {ToScreen(lo), ToScreen({hi.x, lo.y}), ToScreen(hi), ToScreen({lo.x, hi.y})};
}

glm::vec2 RectState::ToLocal(glm::vec2 screen) const {
    // The UI stays in the plane, so the 2D part of the matrix is enough (and turns no matter how
    // far the node is pushed along z).
    const glm::mat3 m{glm::vec3(toScreen[0].x, toScreen[0].y, 0.0f), glm::vec3(toScreen[1].x, toScreen[1].y, 0.0f),
                      glm::vec3(toScreen[3].x, toScreen[3].y, 1.0f)};
    const float det = glm::determinant(m);
    // A matrix squashed flat has no inverse; callers get the pivot instead.
    if (std::abs(det) < 1e-12f) {
        return glm::vec2(0.0f);
    }
    const glm::vec3 p = glm::inverse(m) * glm::vec3(screen, 1.0f);
    return {p.x, p.y};
}

bool RectState::Contains(glm::vec2 screen) const {
    if (!valid || size.x <= 0.0f || size.y <= 0.0f) {
        return false;
    }
    const glm::mat2 m{glm::vec2(toScreen[0]), glm::vec2(toScreen[1])};
    // Must be tested here: the conversion's fallback of (0, 0) would count as inside a rectangle
    // that contains its pivot.
    if (std::abs(glm::determinant(m)) < 1e-12f) {
        return false;  // scaled to nothing: a popup at the start of its show animation
    }
    const glm::vec2 p = ToLocal(screen);
    const glm::vec2 lo = LocalMin();
    const glm::vec2 hi = LocalMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

glm::vec2 RectState::ToNormalized(glm::vec2 screen) const {
    const glm::vec2 p = ToLocal(screen);
    const glm::vec2 lo = LocalMin();
    return {size.x > 0.0f ? (p.x - lo.x) / size.x : 0.0f, size.y > 0.0f ? (p.y - lo.y) / size.y : 0.0f};
}

glm::ivec4 IntersectClip(const glm::ivec4& a, const glm::ivec4& b) {
    if (a.z < 0) {
        return b;
    }
    if (b.z < 0) {
        return a;
    }
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.z, b.x + b.z);
    const int y1 = std::min(a.y + a.w, b.y + b.w);
    // Disjoint boxes end at width or height 0, not below, because a negative width would mean no
    // clip.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

glm::ivec4 ClipBounds(const RectState& r) {
    const auto c = r.ScreenCorners();
    glm::vec2 lo = c[0];
    glm::vec2 hi = c[0];
    for (const glm::vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Edges are rounded rather than the size, so neighbours sharing an edge share its pixel: 10.4
    // to 20.6 gives x 10, width 11.
    const glm::ivec2 a(glm::round(lo));
    const glm::ivec2 b(glm::round(hi));
    return {a.x, a.y, std::max(0, b.x - a.x), std::max(0, b.y - a.y)};
}

std::uint32_t PackUiColor(const Color& c, float alpha) {
    return PackColor(Color{c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f)});
}

}  // namespace engine
