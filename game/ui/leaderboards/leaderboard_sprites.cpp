#include "game/ui/leaderboards/leaderboard_sprites.h"

#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace UI {
namespace {

using engine::Color;
using engine::Rgb;

// Coverage of a pixel by a shape whose signed distance (negative inside) is `d`: a one-texel soft
// edge, so the pictures stay smooth when scaled.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

std::shared_ptr<engine::Sprite> Paint(int size, const std::function<Color(glm::vec2)>& shade) {
    auto texture = std::make_shared<engine::Texture>(size, size);
    std::uint32_t* pixels = texture->Pixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels[y * size + x] = engine::PackColor(shade({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
        }
    }
    texture->Touch(0, size);
    return engine::Sprite::FromTexture(texture);
}

// A rounded square with a slightly darker edge line, sliced at its corners.
std::shared_ptr<engine::Sprite> Row(const Color& face, const Color& edge) {
    constexpr int kSize = 64;
    const float corner = LeaderboardSprites::kRowCorner;
    auto sprite = Paint(kSize, [&](glm::vec2 p) {
        const glm::vec2 half(kSize * 0.5f);
        const glm::vec2 q = glm::abs(p - half) - (half - glm::vec2(corner));
        const float d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - corner;
        Color c = d > -3.0f ? edge : face;
        c.a *= Coverage(d);
        return c;
    });
    sprite->border = glm::vec4(corner);
    return sprite;
}

// A round medal: a rim, a face with a lighter upper half, a shine at the upper left.
std::shared_ptr<engine::Sprite> Medal(const Color& face, const Color& rim, const Color& shine) {
    constexpr int kSize = 96;
    return Paint(kSize, [&](glm::vec2 p) {
        const glm::vec2 centre(kSize * 0.5f);
        const float r = glm::length(p - centre);
        const float outer = kSize * 0.5f - 2.0f;
        Color c = r > outer - 7.0f ? rim : face;
        if (r <= outer - 7.0f && p.y < centre.y) {
            c = glm::mix(c, shine, 0.25f);
        }
        const glm::vec2 s = p - glm::vec2(kSize * 0.33f, kSize * 0.3f);
        if (s.x * s.x * 2.5f + s.y * s.y < 60.0f) {
            c = glm::mix(c, shine, 0.8f);
        }
        c.a *= Coverage(r - outer);
        return c;
    });
}

}  // namespace

const LeaderboardSprites& LeaderboardSprites::Get() {
    static const LeaderboardSprites sprites{
        .evenRow = Row(Rgb(0xffffff), Rgb(0xe9e3f5)),
        .oddRow = Row(Rgb(0xf4effc), Rgb(0xe6def5)),
        .gold = Medal(Rgb(0xffcf3f), Rgb(0xe0a300), Rgb(0xfff6c4)),
        .silver = Medal(Rgb(0xdfe3ee), Rgb(0xa9b1c6), Rgb(0xffffff)),
        .bronze = Medal(Rgb(0xeaa46c), Rgb(0xb96f38), Rgb(0xffe0c4)),
    };
    return sprites;
}

}  // namespace UI
