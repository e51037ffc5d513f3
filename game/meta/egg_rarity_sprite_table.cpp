/*
 * Paints egg pictures pixel by pixel from colours in a JSON asset and hands them out by rarity.
 * The first GetSpriteData call in an App runs Load, which draws three pictures per record through
 * DrawEgg; the result stays in the App's local storage, where later calls look it up. GetSprites
 * goes through GetSpriteData, so both share that map and the exception for an unknown rarity.
 */
#include "game/meta/egg_rarity_sprite_table.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/storage/resources.h"

#include <fmt/format.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 160;
constexpr engine::Color kCrackInk = engine::Rgb(0x4a3a3a);

// Reads a hex colour written as "#4a3a3a" or "4a3a3a". A missing key, a value that is not a
// string, or text that does not start with hex digits gives `fallback`.
engine::Color Hex(const nlohmann::ordered_json& record, const char* key, engine::Color fallback) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) {
        return fallback;
    }
    const std::string text = it->get<std::string>();
    std::uint32_t value = 0;
    const char* begin = text.data() + (text.starts_with('#') ? 1 : 0);
    if (std::from_chars(begin, text.data() + text.size(), value, 16).ec != std::errc{}) {
        return fallback;
    }
    return engine::Rgb(value);
}

// Distance from the crack's zigzag across the egg at height `y0` (pixels), for a crack line.
float CrackDistance(float x, float y, float y0, float amplitude) {
    const float period = 22.0f;
    // fmod keeps the sign of its argument, so the added 1000 keeps the phase from going negative
    // for small negative x. Phase 0 gives zig -1, 0.25 gives 0 and 0.5 gives 1, after which it
    // falls again: the line swings by `amplitude` to both sides of y0 every 22 pixels.
    const float phase = std::fmod(x + 1000.0f, period) / period;
    const float zig = (phase < 0.5f ? phase : 1.0f - phase) * 4.0f - 1.0f;
    // The distance is taken straight up or down, not square to the line, so slanted strokes come
    // out thinner than the limit the caller compares with.
    return std::abs(y - (y0 + zig * amplitude));
}

}  // namespace

std::shared_ptr<engine::Sprite> EggRaritySpriteTable::DrawEgg(const engine::Color& shell, const engine::Color& spots,
                                                              const engine::Color& shine, int cracks) {
    auto texture = std::make_shared<engine::Texture>(kWidth, kHeight);
    std::uint32_t* pixels = texture->Pixels();
    const float cx = kWidth * 0.5f;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const float x = static_cast<float>(px) + 0.5f;
            const float y = static_cast<float>(py) + 0.5f;  // from the top
            // An egg: an ellipse whose top half is narrower.
            const float v = (y - kHeight * 0.56f) / (kHeight * 0.44f);
            // At the top (v = -1) the factor is 0.86, about 51 pixels; at v = 0 both branches give
            // 1, about 59 pixels, so the outline has no step where the halves meet.
            const float halfWidth = kWidth * 0.46f * (v < 0.0f ? 0.86f + 0.14f * (1.0f + v) : 1.0f);
            const float u = (x - cx) / halfWidth;
            const float d = u * u + v * v;
            // Pixels outside the outline keep this zero colour, alpha included, so the picture's
            // background is transparent.
            engine::Color c{0.0f};
            if (d <= 1.0f) {
                c = shell;
                // Shade towards the lower right, a shine at the upper left.
                const float shade = 0.12f * std::max(0.0f, u * 0.6f + v * 0.8f);
                c = glm::mix(c, engine::Rgb(0x3a3357), shade);
                const float sx = u + 0.38f;
                const float sy = v + 0.45f;
                // The layers overwrite one another in order: shading, shine, spots, cracks. Moving
                // one changes what covers what.
                if (sx * sx * 3.0f + sy * sy * 6.0f < 0.06f) {
                    c = shine;
                }
                // A few spots.
                const float spotsAt[4][3] = {
                    {-0.35f, 0.2f, 0.13f}, {0.3f, -0.1f, 0.1f}, {0.1f, 0.55f, 0.12f}, {-0.1f, -0.5f, 0.08f}};
                for (const auto& s : spotsAt) {
                    const float dx = u - s[0];
                    const float dy = v - s[1];
                    if (dx * dx + dy * dy < s[2] * s[2]) {
                        c = spots;
                    }
                }
                // The first crack is centred at y = 67.2 and stops short of the sides, while the
                // second, at y = 96, runs right across. Two cracks draw both, so the second
                // picture continues the first.
                if (cracks >= 1 && CrackDistance(x, y, kHeight * 0.42f, 7.0f) < 2.2f && x > cx - 34.0f && x < cx + 40.0f) {
                    c = kCrackInk;
                }
                if (cracks >= 2 && CrackDistance(x + 9.0f, y, kHeight * 0.6f, 8.0f) < 2.4f) {
                    c = kCrackInk;
                }
                // Set last, so spots and cracks fade at the rim like the shell. One pixel inside
                // the side at v = 0, d is about 0.966 and alpha about 0.99, so the fade is roughly
                // a pixel wide there.
                c.a = std::clamp((1.0f - d) * halfWidth * 0.5f, 0.0f, 1.0f);  // soft edge
            }
            pixels[py * kWidth + px] = engine::PackColor(c);
        }
    }
    texture->Touch(0, kHeight);
    return engine::Sprite::FromTexture(texture);
}

std::map<EEggRarity, EggRaritySpriteData> EggRaritySpriteTable::Load() {
    std::map<EEggRarity, EggRaritySpriteData> map;
    const engine::JsonAsset asset = engine::Resources::LoadJson("CharactersData/Eggs/EggRaritySpriteData");
    if (!asset.Found()) {
        engine::log::Error("[Eggs] Egg sprites: {}", asset.Failed() ? asset.error : "no asset");
        return map;
    }
    // A missing list reads as an empty array, and a later record for the same rarity replaces the
    // earlier one.
    for (const auto& record : asset.value.value("_dataList", nlohmann::ordered_json::array())) {
        const auto rarity = static_cast<EEggRarity>(record.value("EggRarity", 0));
        const engine::Color shell = Hex(record, "Shell", engine::Rgb(0xeeeeee));
        const engine::Color spots = Hex(record, "Spots", shell);
        const engine::Color shine = Hex(record, "Shine", engine::Rgb(0xffffff));
        map[rarity] = {rarity, DrawEgg(shell, spots, shine, 0), DrawEgg(shell, spots, shine, 1), DrawEgg(shell, spots, shine, 2)};
    }
    return map;
}

namespace {
// The current App's egg pictures, drawn on first use.
struct EggSprites {
    // No value means not loaded yet. A failed load stores an empty map instead, so the asset is
    // not tried again and lookups throw.
    std::optional<std::map<EEggRarity, EggRaritySpriteData>> map;
};
}  // namespace

const EggRaritySpriteData& EggRaritySpriteTable::GetSpriteData(EEggRarity rarity) {
    auto& map = engine::App::Current().Local<EggSprites>().map;
    if (!map) {
        map = Load();
    }
    const auto it = map->find(rarity);
    if (it == map->end()) {
        throw std::out_of_range(fmt::format("Sprite is empty for rarity {}", static_cast<int>(rarity)));
    }
    return it->second;
}

// The index is the number of cracks: 0 whole, 1 and 2 cracked.
std::array<std::shared_ptr<engine::Sprite>, 3> EggRaritySpriteTable::GetSprites(EEggRarity rarity) {
    const EggRaritySpriteData& data = GetSpriteData(rarity);
    return {data.FullSprite, data.Crack1Sprite, data.Crack2Sprite};
}
