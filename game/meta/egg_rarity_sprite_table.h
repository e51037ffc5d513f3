#pragma once
// The egg pictures of each egg rarity: whole, cracked once, cracked twice. Authored as the shell's
// colors in "CharactersData/Eggs/EggRaritySpriteData" and drawn once, when the asset first loads.

#include "game/shared/types.h"

#include "engine/render/color.h"

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace engine {
struct Sprite;
}

struct EggRaritySpriteData {
    EEggRarity EggRarity = EEggRarity::None;
    std::shared_ptr<engine::Sprite> FullSprite;
    std::shared_ptr<engine::Sprite> Crack1Sprite;
    std::shared_ptr<engine::Sprite> Crack2Sprite;
};

class EggRaritySpriteTable {
public:
    EggRaritySpriteTable() = delete;

    // std::out_of_range "Sprite is empty for rarity {0}".
    static const EggRaritySpriteData& GetSpriteData(EEggRarity rarity);
    static std::array<std::shared_ptr<engine::Sprite>, 3> GetSprites(EEggRarity rarity);

    // An egg picture of `cracks` cracks (0..2), for the asset loader and tools.
    static std::shared_ptr<engine::Sprite> DrawEgg(const engine::Color& shell, const engine::Color& spots,
                                                   const engine::Color& shine, int cracks);

private:
    static std::map<EEggRarity, EggRaritySpriteData> Load();
};
