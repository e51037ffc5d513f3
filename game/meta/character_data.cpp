/*
 * Parses a character's JSON asset into a record, builds its model under a node and looks up its
 * name by language. FromJson throws on the first bad field, and the roster loader catches that for
 * each asset, so one failure costs one character. The record's fields stay as built, apart from a
 * name index filled at the first lookup.
 */
#include "game/meta/character_data.h"

#include "game/meta/character_models.h"
#include "game/meta/character_resource_resolver.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

#include <stdexcept>

namespace {

// Reports a missing key and a wrong type alike as runtime_error with the key's name. A value that
// is not an object has no keys to find, so it is reported as a missing key.
template <typename T>
T Field(const nlohmann::ordered_json& asset, const char* key) {
    const auto it = asset.find(key);
    if (it == asset.end()) {
        throw std::runtime_error(std::string("no '") + key + "'");
    }
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(std::string("'") + key + "' is of the wrong kind");
    }
}

}  // namespace

CharacterData::CharacterData(int id, std::string name, ECharacterRarity rarity, std::string model,
                             std::vector<Localisation::LocalisedNameData> names)
    : _id(id), _name(std::move(name)), _rarity(rarity), _model(std::move(model)), _localisedNames(std::move(names)) {}

CharacterData CharacterData::FromJson(const nlohmann::ordered_json& asset) {
    if (!asset.is_object()) {
        throw std::runtime_error("not an object");
    }
    const int rarity = Field<int>(asset, "_rarity");
    // Tested before the cast, which would accept any int; 0 is refused too.
    if (rarity < 1 || rarity > 3) {
        throw std::runtime_error("'_rarity' " + std::to_string(rarity) + " is not Common, Rare or Legendary");
    }
    std::vector<Localisation::LocalisedNameData> names;
    for (const auto& entry : Field<nlohmann::ordered_json>(asset, "_localisedNameDatas")) {
        names.push_back({static_cast<ELanguage>(Field<int>(entry, "Language")), Field<std::string>(entry, "LocalisedName")});
    }
    return {Field<int>(asset, "_id"), Field<std::string>(asset, "_name"), static_cast<ECharacterRarity>(rarity),
            Field<std::string>(asset, "_model"), std::move(names)};
}

engine::Node& CharacterData::Create(engine::Node& parent, bool owned) const {
    engine::Node& look = BuildCharacterModel(_model, parent);
    // The model's root must carry a CharacterResourceResolver, because the result is used
    // directly. Without this call the model stays as BuildCharacterModel made it.
    if (owned) {
        look.GetComponent<CharacterResourceResolver>()->Initialize(_id, _name);
    }
    return look;
}

std::string CharacterData::GetLocalisedName(ELanguage language) const {
    // Built once, at the first call; this const method writes a mutable member, so first calls
    // must not run at the same time on two threads.
    if (!_localizedNamesDict) {
        _localizedNamesDict.emplace();
        for (const auto& n : _localisedNames) {
            // The first name for a language wins, unlike in PhraseTable, where a later entry
            // replaces the earlier one.
            _localizedNamesDict->try_emplace(n.Language, n.LocalisedName);
        }
    }
    const auto it = _localizedNamesDict->find(language);
    if (it == _localizedNamesDict->end()) {
        engine::log::Error("No seted text for character name with id {} in language {}", _id, ToString(language));
        return "No Seted Name";
    }
    return it->second;
}
