#pragma once
// Gives an owned character's model its own material. A material asset
// ("CharactersData/Materials/{id}.{name}Material") holds one color per paint name:
//   { "colors": { "Body": "#ffd166", "Beak": "#ff9f43", ... } }
// and every shape of the model that was built with that paint takes it. Shapes whose paint the
// material leaves out keep the template's look (the locked silhouette).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class MeshRenderer;
}

class CharacterResourceResolver final : public engine::Component {
public:
    using Material = std::unordered_map<std::string, engine::Color>;

    // Called by the model's builder for each shape.
    void AddPart(engine::MeshRenderer& renderer, std::string paint);

    // Loads the character's material and paints the model with it; a missing or malformed material
    // is logged and leaves the model as it is.
    void Initialize(int id, std::string_view charName);
    bool HasMaterial() const { return _material.has_value(); }
    // Wears the locked silhouette, or (false) the loaded material again; without a material the
    // model stays the silhouette.
    void ShowLocked(bool locked);

    // Reads a material asset's colors; throws std::runtime_error naming what is wrong.
    static Material ParseMaterial(const nlohmann::ordered_json& asset);

    void OnDestroy() override { _material.reset(); }

private:
    std::vector<std::pair<engine::Ref<engine::MeshRenderer>, std::string>> _parts;
    std::optional<Material> _material;
};
