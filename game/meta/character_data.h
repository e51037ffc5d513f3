#pragma once
// One character of the roster, as authored in "CharactersData/NN.Name.json":
//   { "_id": 3, "_name": "Frog", "_rarity": 1, "_model": "Frog",
//     "_localisedNameDatas": [ { "Language": 1, "LocalisedName": "Frog" }, ... ] }
// The record knows nothing of who owns it or of its picture: the caller hands it the owned flag, and
// the grid's picture comes from CharacterIcons by id.

#include "game/localisation/localised_name_data.h"
#include "game/shared/types.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
}  // namespace engine

class CharacterData {
public:
    CharacterData() = default;
    CharacterData(int id, std::string name, ECharacterRarity rarity, std::string model,
                  std::vector<Localisation::LocalisedNameData> names);
    // Throws std::runtime_error naming the field that is missing or of the wrong kind.
    static CharacterData FromJson(const nlohmann::ordered_json& asset);

    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    ECharacterRarity Rarity() const { return _rarity; }
    const std::string& Model() const { return _model; }
    // The character's model under `parent`; an owned character wears its own material, one not yet
    // owned the template's locked look.
    engine::Node& Create(engine::Node& parent, bool owned) const;
    // Logs "No seted text for character name with id {0} in language {1}" and returns
    // "No Seted Name" for a language it lacks.
    std::string GetLocalisedName(ELanguage language) const;

private:
    int _id = 0;
    std::string _name = "NoName Character";
    ECharacterRarity _rarity = ECharacterRarity::Common;
    std::string _model;
    std::vector<Localisation::LocalisedNameData> _localisedNames;
    mutable std::optional<std::map<ELanguage, std::string>> _localizedNamesDict;
};
