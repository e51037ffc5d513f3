#pragma once
// The screens of the main scene. Stored nowhere, but kept as numbered as the rest of the shared
// enumerations.

#include <cstdint>
#include <string_view>

enum class EScreen : std::uint8_t { None = 0, Main = 1, CharacterSelect = 2, Settings = 3, LeaderBoard = 4, CharacterUnlock = 5 };

constexpr std::string_view ToString(EScreen screen) {
    switch (screen) {
        case EScreen::None: return "None";
        case EScreen::Main: return "Main";
        case EScreen::CharacterSelect: return "CharacterSelect";
        case EScreen::Settings: return "Settings";
        case EScreen::LeaderBoard: return "LeaderBoard";
        case EScreen::CharacterUnlock: return "CharacterUnlock";
    }
    return "Unknown";
}
