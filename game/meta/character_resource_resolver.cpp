/*
 * Turns a material asset into colors by paint name and applies them to a model's shapes. AddPart
 * collects the shapes first; Initialize then loads and parses the asset and hands over to
 * ShowLocked, which can be called again later to switch between the silhouette and the kept
 * colors. A part added after Initialize stays unpainted until the next ShowLocked.
 */
#include "game/meta/character_resource_resolver.h"

#include "game/meta/character_models.h"
#include "game/shared/resources_loader.h"

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

#include <charconv>
#include <stdexcept>

namespace {

engine::Color ParseHex(const std::string& text) {
    std::uint32_t value = 0;
    const char* begin = text.data() + (text.starts_with('#') ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(begin, end, value, 16);
    // Exactly six hex digits pass, with or without the '#': "#ffd166" gives 0xffd166. The end
    // check catches trailing text as in "ffd16g", and the length check rejects short forms like
    // "fff".
    if (error != std::errc{} || at != end || end - begin != 6) {
        throw std::runtime_error("bad color '" + text + "'");
    }
    return engine::Rgb(value);
}

}  // namespace

void CharacterResourceResolver::AddPart(engine::MeshRenderer& renderer, std::string paint) {
    _parts.emplace_back(&renderer, std::move(paint));
}

CharacterResourceResolver::Material CharacterResourceResolver::ParseMaterial(const nlohmann::ordered_json& asset) {
    const auto colors = asset.find("colors");
    if (colors == asset.end() || !colors->is_object()) {
        throw std::runtime_error("no 'colors' object");
    }
    Material material;
    for (const auto& [paint, value] : colors->items()) {
        if (!value.is_string()) {
            throw std::runtime_error("color of '" + paint + "' is not a text");
        }
        material[paint] = ParseHex(value.get<std::string>());
    }
    return material;
}

void CharacterResourceResolver::Initialize(int id, std::string_view charName) {
    const auto asset = ResourcesLoader::LoadCharacterMaterial(id, charName);
    if (!asset) {
        engine::log::Warning("[Characters] No material {}", ResourcesLoader::CharacterMaterialPath(id, charName));
        return;
    }
    try {
        // The assignment happens after ParseMaterial returns, so a parse that throws leaves
        // _material as it was.
        _material = ParseMaterial(*asset);
    } catch (const std::exception& e) {
        engine::log::Error("[Characters] Material {}: {}", ResourcesLoader::CharacterMaterialPath(id, charName), e.what());
        return;
    }
    ShowLocked(false);
}

void CharacterResourceResolver::ShowLocked(bool locked) {
    for (auto& [renderer, paint] : _parts) {
        if (!renderer) {
            continue;
        }
        // Without a material this iterator is a placeholder; the test of _material below comes
        // first and keeps it from being compared.
        const auto color = _material ? _material->find(paint) : Material::const_iterator{};
        const bool painted = !locked && _material && color != _material->end();
        renderer->SetColor(painted ? color->second : kLockedSilhouette);
    }
}
