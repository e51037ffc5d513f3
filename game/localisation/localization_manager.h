#pragma once
// The current language and its phrase table, for every text the player reads. Main thread only.
//
//   LocalizationManager::SetLanguage(ELanguage::Spanish);
//   label.SetText(LocalizationManager::GetFormattedPhrase(EPhrase::SpeedUpBody, "2h 05m"));
//
// No lookup ever throws: before a language is chosen (no table loaded), and for a phrase the table
// lacks, the error is logged and the fixed replacement text comes back; a text that is not a valid
// format for its arguments comes back unformatted.

#include "engine/core/event.h"
#include "game/localisation/phrase_table.h"

#include <fmt/args.h>

#include <memory>
#include <string>

namespace Localisation {

class LocalizationManager {
public:
    LocalizationManager() = delete;

    static ELanguage SelectedLanguage();
    // Loads the language's table and raises OnLanguageChange; nothing happens when it is already
    // the selected one. A language without a table is selected all the same (its lookups log and
    // give the replacement texts).
    static void SetLanguage(ELanguage language);

    static std::string GetPhrase(EPhrase phrase);
    // The same without a copy: valid until the language changes.
    static const std::string& PhraseText(EPhrase phrase);
    // The phrase's text as a composite format ({0}, {1}, ...) filled with `args`.
    template <typename... Args>
    static std::string GetFormattedPhrase(EPhrase phrase, const Args&... args) {
        fmt::dynamic_format_arg_store<fmt::format_context> store;
        (store.push_back(args), ...);
        return FormatPhrase(phrase, store);
    }
    static std::string GetRarity(ECharacterRarity rarity);

    // Raised after the language changed. Subscribers: each active LocalizationComponent, the game cards.
    static engine::Event<>& OnLanguageChange();

    // The table of the selected language; null before one is loaded.
    static std::shared_ptr<const PhraseTable> PhraseData();

private:
    static std::string FormatPhrase(EPhrase phrase, const fmt::dynamic_format_arg_store<fmt::format_context>& args);
};

}  // namespace Localisation
