#pragma once
// The templates of the eggs and characters front end: the slot views, the speed-up popup and the
// two character screens ("Screens/CharacterSelectScreen", "Screens/CharacterUnlockScreen").

#include <string_view>

inline constexpr std::string_view kCharacterSelectScreenPath = "Screens/CharacterSelectScreen";
inline constexpr std::string_view kCharacterUnlockScreenPath = "Screens/CharacterUnlockScreen";

void RegisterMetaTemplates();
