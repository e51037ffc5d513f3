/*
 * Answers text lookups from one State that belongs to the current App: the selected language, its
 * phrase table and the change event. SetLanguage swaps the table and then tells the subscribers,
 * who read their texts again. Phrase lookups go through PhraseText; GetPhrase copies its result
 * and FormatPhrase fills the placeholders in that copy.
 */
#include "game/localisation/localization_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace Localisation {

namespace {

struct State {
    ELanguage selectedLanguage = ELanguage::None;
    std::shared_ptr<const PhraseTable> phraseData;  // set by SetLanguage only
    engine::Event<> onLanguageChange;
};

State& S() { return engine::App::Current().Local<State>(); }

}  // namespace

ELanguage LocalizationManager::SelectedLanguage() { return S().selectedLanguage; }

void LocalizationManager::SetLanguage(ELanguage language) {
    State& s = S();
    // A language whose table failed to load counts as selected too, so asking for it again does
    // not retry the load.
    if (language == s.selectedLanguage) return;
    // The old table is released even when the load gives null, which ends references from
    // PhraseText unless someone still holds the pointer from PhraseData.
    s.phraseData = PhraseTable::Load(language);
    if (!s.phraseData) {
        engine::log::Error("[Localisation] No phrase table at {}", PhraseTable::ResourcePath(language));
    }
    // Stored before the event is raised, so a subscriber's handler already sees the new language
    // and table.
    s.selectedLanguage = language;
    s.onLanguageChange.Raise();
}

std::string LocalizationManager::GetPhrase(EPhrase phrase) { return PhraseText(phrase); }

const std::string& LocalizationManager::PhraseText(EPhrase phrase) {
    static const std::string kNoText = "No Seted Text";
    const State& s = S();
    if (!s.phraseData) {
        engine::log::Error("No seted text for phrase {} in language {}", ToString(phrase), ToString(s.selectedLanguage));
        return kNoText;
    }
    return s.phraseData->GetPhraseText(phrase);
}

std::string LocalizationManager::FormatPhrase(EPhrase phrase, const fmt::dynamic_format_arg_store<fmt::format_context>& args) {
    std::string text = GetPhrase(phrase);
    try {
        // Throws format_error when a placeholder has no argument, such as {1} with a single
        // argument given.
        return fmt::vformat(text, args);
    } catch (const fmt::format_error& e) {
        // An authored typo must not take a popup down: show the text as written.
        engine::log::Error("[Localisation] Phrase {} in language {} is not a valid format ({}): \"{}\"", ToString(phrase),
                           ToString(S().selectedLanguage), e.what(), text);
        return text;
    }
}

std::string LocalizationManager::GetRarity(ECharacterRarity rarity) {
    const State& s = S();
    if (!s.phraseData) {
        engine::log::Error("No seted text for rarity {} in language {}", ToString(rarity), ToString(s.selectedLanguage));
        return "No Seted Rarity";
    }
    return s.phraseData->GetLocalisationRarity(rarity);
}

engine::Event<>& LocalizationManager::OnLanguageChange() { return S().onLanguageChange; }

std::shared_ptr<const PhraseTable> LocalizationManager::PhraseData() { return S().phraseData; }

}  // namespace Localisation
