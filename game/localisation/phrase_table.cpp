/*
 * Turns a language's JSON asset into an immutable table and answers phrase and rarity lookups from
 * it. Load finds the asset and passes it to FromJson, which checks every field it reads through
 * the helpers below and throws at the first bad one. Load turns that exception into a log line and
 * a null result, so a table is either complete or absent. The constructor then indexes the lists
 * into the dictionaries that the lookups search.
 */
#include "game/localisation/phrase_table.h"
#include "game/shared/resources_loader.h"

#include "engine/core/log.h"
#include "engine/storage/resources.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Localisation {

namespace {

// The lookups return references, so the replacement texts live at namespace scope rather than as
// temporaries.
const std::string kNoPhrase = "No Seted Text";
const std::string kNoRarity = "No Seted Rarity";

using Json = nlohmann::ordered_json;

// Returns a reference into `object`, which must outlive its use. On a value that is not an object,
// find gives end() instead of throwing, so the call may come before the is_object test.
const Json& Field(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (!object.is_object() || it == object.end()) throw std::runtime_error(fmt::format("{}: \"{}\" is missing", where, key));
    return *it;
}

int IntField(const Json& object, const char* key, const std::string& where) {
    const Json& v = Field(object, key, where);
    // A number written as 1.0 is stored as a float and is refused here, as is the string "1".
    if (!v.is_number_integer()) throw std::runtime_error(fmt::format("{}: \"{}\" must be a whole number", where, key));
    return v.get<int>();
}

std::string TextField(const Json& object, const char* key, const std::string& where) {
    const Json& v = Field(object, key, where);
    if (!v.is_string()) throw std::runtime_error(fmt::format("{}: \"{}\" must be a string", where, key));
    return v.get<std::string>();
}

const Json& ListField(const Json& object, const char* key) {
    const Json& v = Field(object, key, "phrase table");
    if (!v.is_array()) throw std::runtime_error(fmt::format("phrase table: \"{}\" must be a list", key));
    return v;
}

}  // namespace

PhraseTable::PhraseTable(ELanguage language, std::vector<PhraseData> phrases, std::vector<RarityData> rarities)
    : _language(language), _phrasesList(std::move(phrases)), _rarityList(std::move(rarities)) {
    // Reads the members, not the parameters, which were already moved from in the initialiser
    // list. The list keeps both entries of a repeated key; only the dictionary drops the earlier
    // text.
    for (const PhraseData& p : _phrasesList) _phrasesDictionary.insert_or_assign(p.Phrase, p.Text);
    for (const RarityData& r : _rarityList) _rarityDictionary.insert_or_assign(r.Rarity, r.Text);
}

PhraseTable PhraseTable::FromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("phrase table: must be an object");
    const int language = IntField(json, "_language", "phrase table");
    // Checked before the cast, which would take any int. A language numbered above Spanish is
    // refused until this bound is raised.
    if (language < 0 || language > static_cast<int>(ELanguage::Spanish)) {
        throw std::runtime_error(fmt::format("phrase table: \"_language\" {} is no language", language));
    }
    std::vector<PhraseData> phrases;
    const Json& phraseList = ListField(json, "_phrasesList");
    for (std::size_t i = 0; i < phraseList.size(); ++i) {
        // Prefixes the error with the entry's zero-based position: a bad text in the third entry
        // reads _phrasesList[2]: "Text" must be a string.
        const std::string where = fmt::format("_phrasesList[{}]", i);
        const auto phrase = static_cast<EPhrase>(IntField(phraseList[i], "Phrase", where));
        // Phrases have no range check; a number counts as known when ToString has a name for it,
        // so a new phrase needs its name there before a table can use it.
        if (ToString(phrase).empty()) throw std::runtime_error(fmt::format("{}: \"Phrase\" names no phrase", where));
        phrases.push_back({phrase, TextField(phraseList[i], "Text", where)});
    }
    std::vector<RarityData> rarities;
    const Json& rarityList = ListField(json, "_rarityList");
    for (std::size_t i = 0; i < rarityList.size(); ++i) {
        const std::string where = fmt::format("_rarityList[{}]", i);
        const int rarity = IntField(rarityList[i], "Rarity", where);
        if (rarity < 0 || rarity > static_cast<int>(ECharacterRarity::Legendary)) {
            throw std::runtime_error(fmt::format("{}: \"Rarity\" names no rarity", where));
        }
        rarities.push_back({static_cast<ECharacterRarity>(rarity), TextField(rarityList[i], "Text", where)});
    }
    return {static_cast<ELanguage>(language), std::move(phrases), std::move(rarities)};
}

std::string PhraseTable::ResourcePath(ELanguage language) { return ResourcesLoader::LanguagePhraseDataPath(language); }

std::shared_ptr<const PhraseTable> PhraseTable::Load(ELanguage language) {
    const std::string path = ResourcePath(language);
    const engine::JsonAsset asset = engine::Resources::LoadJson(path);
    // Not logged here, because SetLanguage reports a null result with the path.
    if (asset.NotFound()) return nullptr;
    if (asset.Failed()) {
        engine::log::Error("[Localisation] {} cannot be read: {}", path, asset.error);
        return nullptr;
    }
    try {
        // One bad entry rejects the whole table. The catch takes std::exception, so it covers the
        // JSON library's own errors as well as those thrown by FromJson.
        return std::make_shared<const PhraseTable>(FromJson(asset.value));
    } catch (const std::exception& e) {
        engine::log::Error("[Localisation] {} is damaged: {}", path, e.what());
        return nullptr;
    }
}

const std::string& PhraseTable::GetPhraseText(EPhrase phrase) const {
    if (const auto it = _phrasesDictionary.find(phrase); it != _phrasesDictionary.end()) return it->second;
    engine::log::Error("No seted text for phrase {} in language {}", ToString(phrase), ToString(_language));
    return kNoPhrase;
}

const std::string& PhraseTable::GetLocalisationRarity(ECharacterRarity rarity) const {
    if (const auto it = _rarityDictionary.find(rarity); it != _rarityDictionary.end()) return it->second;
    engine::log::Error("No seted text for rarity {} in language {}", ToString(rarity), ToString(_language));
    return kNoRarity;
}

}  // namespace Localisation
