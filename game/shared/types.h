#pragma once
// Enumerations shared across the game's areas. Their numeric values are stored in save files and
// sent to the server, so they never change.

#include <cstdint>
#include <string_view>

enum class EMiniGame : std::uint8_t { None = 0, StackJump = 1, Run = 2, FutureTwist = 3 };

enum class ECharacterRarity : std::int32_t { None = 0, Common = 1, Rare = 2, Legendary = 3 };

enum class EEggRarity : std::uint8_t { None = 0, Bronze = 1, Silver = 2, Gold = 3 };

enum class EEggState : std::uint8_t { None = 0, BuyEgg = 1, InProgress = 2, Ready = 3, LockedSlotSoft = 4 };

enum class ELanguage : std::uint8_t { None = 0, English = 1, Ukrainian = 2, Spanish = 3 };

enum class LoginProvider : std::uint8_t { None = 0, Guest = 1, GamesService = 3 };

// The game's name is also its scene name and its key in the score database.
constexpr std::string_view ToString(EMiniGame game) {
    switch (game) {
        case EMiniGame::None: return "None";
        case EMiniGame::StackJump: return "StackJump";
        case EMiniGame::Run: return "Run";
        case EMiniGame::FutureTwist: return "FutureTwist";
    }
    return "Unknown";
}

constexpr std::string_view ToString(LoginProvider provider) {
    switch (provider) {
        case LoginProvider::None: return "None";
        case LoginProvider::Guest: return "Guest";
        case LoginProvider::GamesService: return "GamesService";
    }
    return "Unknown";
}

// A language's name is part of resource paths ("LocalisationData/SpanishPhraseData").
constexpr std::string_view ToString(ELanguage language) {
    switch (language) {
        case ELanguage::None: return "None";
        case ELanguage::English: return "English";
        case ELanguage::Ukrainian: return "Ukrainian";
        case ELanguage::Spanish: return "Spanish";
    }
    return "Unknown";
}

constexpr std::string_view ToString(ECharacterRarity rarity) {
    switch (rarity) {
        case ECharacterRarity::None: return "None";
        case ECharacterRarity::Common: return "Common";
        case ECharacterRarity::Rare: return "Rare";
        case ECharacterRarity::Legendary: return "Legendary";
    }
    return "Unknown";
}
