#pragma once
// One language's phrase table: a data asset at "LocalisationData/<Language>PhraseData"
// (assets/LocalisationData/EnglishPhraseData.json), written as
//
//   {"_language": 1,
//    "_phrasesList": [{"Phrase": 1, "Text": "Tap to play"}, ...],
//    "_rarityList":  [{"Rarity": 1, "Text": "Common"}, ...]}
//
// with the enumerations as their numbers. A later entry for the same key replaces the earlier one.
// Texts may hold composite-format placeholders ({0}, {1}, ...) that the caller fills.

#include "game/localisation/phrase.h"
#include "game/shared/types.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Localisation {

struct PhraseData {
    EPhrase Phrase = EPhrase::None;
    std::string Text;
};

struct RarityData {
    ECharacterRarity Rarity = ECharacterRarity::None;
    std::string Text;
};

class PhraseTable {
public:
    PhraseTable(ELanguage language, std::vector<PhraseData> phrases, std::vector<RarityData> rarities);

    // Reads a table from its asset JSON. Throws std::runtime_error naming the field when the shape
    // is wrong (a data asset is authored, so a broken one is a fault to fix, not to skip).
    static PhraseTable FromJson(const nlohmann::ordered_json& json);
    // The asset of `language`; null when there is none. A damaged asset is logged and reads as none.
    static std::shared_ptr<const PhraseTable> Load(ELanguage language);
    // "LocalisationData/{0}PhraseData" with the language's name.
    static std::string ResourcePath(ELanguage language);

    ELanguage Language() const { return _language; }

    // The phrase's text; a missing one logs an error and gives "No Seted Text".
    const std::string& GetPhraseText(EPhrase phrase) const;
    // The rarity's display name; a missing one logs an error and gives "No Seted Rarity".
    const std::string& GetLocalisationRarity(ECharacterRarity rarity) const;

    bool HasPhrase(EPhrase phrase) const { return _phrasesDictionary.contains(phrase); }
    bool HasRarity(ECharacterRarity rarity) const { return _rarityDictionary.contains(rarity); }

private:
    ELanguage _language;
    std::vector<PhraseData> _phrasesList;
    std::vector<RarityData> _rarityList;
    std::unordered_map<EPhrase, std::string> _phrasesDictionary;
    std::unordered_map<ECharacterRarity, std::string> _rarityDictionary;
};

}  // namespace Localisation
